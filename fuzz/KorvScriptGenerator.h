#pragma once

// The Lua side of the script fuzzer (KorvScriptFuzzer.h): chunks that run, in this order, in
// the probe's interpreter (prelude, kinds, probe) and in each program's (prelude, kinds, the
// room moves of KorvScriptRoomMoves.h, generator).
namespace KorvFuzz {

// What every generated program counts on, said first so that the statements said after it
// form a program that runs again on its own: the objects `o` (`o.n` of them; `keep(ok, ...)`
// adds those among a call's results), `del(v)`, which deletes v through the delete entry of
// its class, `registersAgain(self)`, which a handler asks before it registers itself again, and
// the engine's event entry. Needs the host's classOf and MODULES.
extern const char* const SCRIPT_PRELUDE;

// Defines argumentKinds(f, objectOf): the kinds of the required parameters of entry f, read from
// its argument errors while entries only check their arguments (host: checksOnly, outsider);
// objectOf(class) gives an object for an object parameter, or nil, which ends the list. Answers
// the kinds, whether they are all known, and the arguments that passed the checks.
extern const char* const SCRIPT_KINDS;

// Returns, as the text of a Lua table, the argument kinds of every entry by "Module.entry", each
// list with `complete` set when all are known. Run in an interpreter of its own: it makes an
// object of every class it can (through constructors, from the hub) to fill object parameters,
// so the kinds do not depend on the objects a program has made.
extern const char* const SCRIPT_PROBE;

// The program itself, drawn from the host's choices; see the mode table at its top.
extern const char* const SCRIPT_GENERATOR;

} // namespace KorvFuzz
