// Loads Orvelline.ini into the two settings, or writes it with the defaults.

#include "plugin/settings.h"

#include "DKUtil/Config.h"

namespace settings
{
	void load_settings()
	{
		// Created after the two settings and destroyed before them, so the table's views of
		// their keys stay valid for its whole life.
		static DKUtil::Config::SettingsFile file("Orvelline.ini");
		file.register_setting(no_fast_travel_in_interiors, false);
		file.register_setting(no_fast_travel_outside_ship, false);
		file.Load();
	}
}
