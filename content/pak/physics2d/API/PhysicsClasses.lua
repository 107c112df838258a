-- The script classes of the module Physics2D: the physics screen, its bodies and its
-- contact events.
Korvid.declare(Physics2D, "PhysicsScreen", "Screen")
Korvid.declare(Physics2D, "PhysicsScreenEntity")
Korvid.declare(Physics2D, "PhysicsScreenEvent", "Event")
