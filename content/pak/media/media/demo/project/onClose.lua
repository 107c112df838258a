-- Retires the room's automaton: the frame loop deletes it after its pass.
demo.project.ticker:die()
