// Redirects the two fast-travel calls of the game to the hooks.
