#pragma once

class terminal_auto;

// One Lua value (a compiled chunk or a script function) kept in the interpreter's
// registry under `key`. Made by terminal_auto::compile and funcFromStack; the receiver
// owns it. A stored function outliving its host does nothing.
class storedfunc {
public:
    // Takes the next key.
    explicit storedfunc(terminal_auto* owner);
    storedfunc(const storedfunc&) = delete;
    storedfunc& operator=(const storedfunc&) = delete;
    // Clears the registry entry.
    ~storedfunc();

    // Calls the value with no arguments in protected mode; failures are reported and
    // logged, those repeated frame after frame once with a count. True on success. The room
    // calls its click, contact and update functions so, from its loops: what the function
    // deletes meanwhile waits for the hub's next update (DeferredDeletion).
    bool execute();

    terminal_auto* owner;
    int key;

    // The next key; keys are never reused.
    static int key_generator;
};
