#pragma once
// Play after the messages: checks while time passes and the settings file changes under the
// plug-in, and a watch on how the plug-in looks at that file.

#include "game_world.h"

namespace standin
{
	void play_usage();
	bool play_option(const std::string& arg, const OptionValue& value);
	// Watches the plug-in's queries of the settings file's attributes.
	void play_plugin_loaded(HMODULE plugin);
	// Runs the steps in order; nothing when none were asked for.
	void run_play();
}
