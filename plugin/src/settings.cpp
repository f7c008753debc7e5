// Loads Orvelline.ini into the two settings, or writes it with the defaults.

#include "plugin/settings.h"

#include "DKUtil/Config.h"
#include "diag/report.h"

#include <exception>
#include <string>

namespace settings
{
	void load_settings()
	{
		// The parser reports its own failures; this catches what is left, such as running out
		// of memory, which must not reach the host. The settings then keep their defaults.
		try {
			// Created after the two settings and destroyed before them, so the table's views of
			// their keys stay valid for its whole life.
			static DKUtil::Config::SettingsFile file("Orvelline.ini");
			file.register_setting(no_fast_travel_in_interiors, false);
			file.register_setting(no_fast_travel_outside_ship, false);
			file.Load();
		} catch (const std::exception& e) {
			report_error(std::string("Loading settings failed!\n") + e.what());
		}
	}
}
