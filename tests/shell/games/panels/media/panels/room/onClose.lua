-- The room's screen takes with it every entity on it, and what they hold.
debugPrint("Panels closed")
