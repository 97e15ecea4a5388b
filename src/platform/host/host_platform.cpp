// The host platform: filled in by the terminal back-end.
