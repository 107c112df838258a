-- The script classes of the module Project: the shell's bridge, automata, the
-- character grid and the script arrays.
Korvid.declare(Project, "project_bridge")
Korvid.declare(Project, "automaton")
Korvid.declare(Project, "type_automaton", "automaton")
Korvid.declare(Project, "freetype_automaton", "type_automaton")
Korvid.declare(Project, "gfxcontainer")
Korvid.declare(Project, "NumberArray")
Korvid.declare(Project, "StringArray")
Korvid.declare(Project, "EntityArray")
Korvid.declare(Project, "VectorArray")
Korvid.declare(Project, "ScreenEcho", "ScreenEntity")
Korvid.declare(Project, "SceneEcho", "SceneEntity")
