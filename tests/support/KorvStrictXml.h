#pragma once

#include <gtest/gtest.h>

#include <string>

namespace KorvTest {

// Whether the text is one well-formed XML document as a strict reader other than the engine's
// (expat, without namespaces) takes it whole: a single element at the top level, with at most a
// prolog before it and comments, processing instructions or white space after it. A failure
// says the reader's error and where.
testing::AssertionResult isOneXmlDocument(const std::string& text);

// Whether a strict reader of namespaces (expat with namespaces) takes the text as one document:
// besides, every name is one of namespaces (no more than one ':', between names that hold none),
// every prefix is declared, and no element holds an attribute twice under one namespace.
testing::AssertionResult isOneNamespacedXmlDocument(const std::string& text);

} // namespace KorvTest
