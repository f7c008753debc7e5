#pragma once
// What the tests of settings files on disk share: an emptied folder of their own to work in,
// file bytes in and out, and the plug-in's two settings loaded as the plug-in loads them.

#include "DKUtil/Config.h"
#include "fake_report.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace folder_fixture
{
	inline std::string read_bytes(const std::filesystem::path& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream s;
		s << in.rdbuf();
		return s.str();
	}

	inline void write_bytes(const std::filesystem::path& path, std::string_view bytes)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	// The plug-in's two settings in a settings file of their own, loaded as the plug-in loads it.
	struct LoadedFile
	{
		Boolean interiors{ ini_fixture::interiors_key, "General" };
		Boolean outside{ ini_fixture::outside_key, "General" };
		DKUtil::Config::SettingsFile file{ "Orvelline.ini" };

		explicit LoadedFile(bool interiors_default = false, bool outside_default = false)
		{
			file.register_setting(interiors, interiors_default);
			file.register_setting(outside, outside_default);
			file.Load();
		}
	};

	// Each test works in an emptied folder of its own, as the game works in its folder.
	class InFolder : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
			_home = std::filesystem::current_path();
			_root = _home / "config-work" / info->name();
			std::filesystem::remove_all(_root);
			std::filesystem::create_directories(_root);
			std::filesystem::current_path(_root);
			fake_report::reports().clear();
		}
		// A failed test's folder stays to be looked at. The shared parent stays too: test binaries
		// run side by side in one folder, and one removing it would pull it from under another.
		void TearDown() override
		{
			std::filesystem::current_path(_home);
			if (!HasFailure())
				std::filesystem::remove_all(_root);
		}

	private:
		std::filesystem::path _home;
		std::filesystem::path _root;
	};
}
