// The application library grows here, one folder per subsystem.
