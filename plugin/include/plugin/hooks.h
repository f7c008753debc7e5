#pragma once
// The two redirected fast-travel calls: their installation, and the hooks they lead to.

namespace plugin
{
	// Looks up every game ID the hooks use, then redirects each call site that passes its test
	// to its hook; a site that fails stays as it is, with an error in the log. A missing ID ends
	// the game before any site changes. Acts on its first call only, however that call ends: a
	// repeat would take the trampoline's stubs for the game's functions and make each hook call
	// itself.
	void install_hooks();

	// The game's answer, narrowed by the rule.
	bool fast_travel_hook_1(void* a, void* b, void* c, void* d);
	bool fast_travel_hook_2(void* a, void* b, void* c, void* d);
}
