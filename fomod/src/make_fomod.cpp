// orv-fomod: writes the mod managers' installer into the release stage, and reads a game
// folder's settings file as the plug-in reads it.
//
//   orv-fomod write FILE...  (in the stage folder) fomod\ModuleConfig.xml and one Orvelline.ini
//                            per rule; FILE... are the archive's files below Data, which every
//                            choice installs
//   orv-fomod read           (in a game folder) loads Data\SFSE\Plugins\Orvelline.ini as the
//                            plug-in does and prints each setting as "key = value"

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/ini.h"
#include "diag/report_capture.h"
#include "plugin/settings.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	namespace fs = std::filesystem;

	constexpr std::string_view settings_file_name = "Orvelline.ini";
	constexpr std::string_view data_folder = "Data/";

	// The page's choices, in the order shown. A choice with a folder installs the settings file
	// written there with its values, in the order of settings::registered; the one without
	// installs none, so that an update keeps the player's file.
	struct Choice
	{
		std::string_view name;
		std::string_view folder;
		std::array<bool, settings::registered.size()> values;
	};
	constexpr Choice choices[] = {
		{ "Refused in interiors", "interiors", { true, false } },
		{ "Refused outside the ship", "outside-ship", { false, true } },
		{ "Both", "both", { true, true } },
		{ "Neither: keep my settings (for an update)", "", { false, false } },
	};

	std::string xml_text(std::string_view text)
	{
		std::string out;
		for (const char c : text) {
			switch (c) {
			case '&': out += "&amp;"; break;
			case '<': out += "&lt;"; break;
			case '>': out += "&gt;"; break;
			case '"': out += "&quot;"; break;
			default: out += c;
			}
		}
		return out;
	}

	std::string sentence(std::string_view text)
	{
		std::string out(text);
		if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
			out[0] = static_cast<char>(out[0] - 'a' + 'A');
		return out + ".";
	}

	std::string windows_path(std::string_view path)
	{
		std::string out(path);
		for (auto& c : out)
			if (c == '/')
				c = '\\';
		return out;
	}

	std::string settings_source(const Choice& choice)
	{
		return fmt::format("fomod\\{}\\{}", choice.folder, settings_file_name);
	}

	// What the choice does in play, from the settings' own meanings, and what it installs.
	std::string description(const Choice& choice)
	{
		std::string text;
		if (choice.folder.empty()) {
			text = fmt::format("Installs no {}, so the one you have keeps your settings. A first installation "
							   "gets one with both rules off at the first start:",
				settings_file_name);
			for (const auto& entry : settings::registered)
				text += " " + sentence(entry.when_false);
			return text;
		}
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			if (choice.values[i])
				text += (text.empty() ? "" : " ") + sentence(settings::registered[i].when_true);
		text += fmt::format(" Installs {} with", settings_file_name);
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			text += fmt::format("{} {} = {}", i == 0 ? "" : " and", settings::registered[i].setting.key(),
				choice.values[i] ? "true" : "false");
		return text + ".";
	}

	// The file the plug-in would write with these values as its defaults: its own generator
	// and writer, so that nothing here spells out the format.
	void write_settings(const Choice& choice)
	{
		const fs::path path = fs::path("fomod") / choice.folder / settings_file_name;
		fs::create_directories(path.parent_path());
		DKUtil::Config::SettingsFile file(settings_file_name);
		for (std::size_t i = 0; i < settings::registered.size(); ++i)
			file.register_setting(settings::registered[i].setting, choice.values[i]);
		file.parser().Generate();
		file.parser().Write(path.string());
	}

	std::string module_config(const std::vector<std::string>& data_files)
	{
		// The settings file goes where the plug-in reads it: beside the DLL, the first file.
		const auto plugins_folder
			= windows_path(fs::path(data_files.front()).parent_path().string().substr(data_folder.size()));
		std::string plugins;
		for (const auto& choice : choices) {
			std::string files;
			for (const auto& source : data_files)
				files += fmt::format("                <file source=\"{}\" destination=\"{}\" />\r\n",
					xml_text(windows_path(source)), xml_text(windows_path(source.substr(data_folder.size()))));
			if (!choice.folder.empty())
				files += fmt::format("                <file source=\"{}\" destination=\"{}\\{}\" />\r\n",
					xml_text(settings_source(choice)), xml_text(plugins_folder), settings_file_name);
			plugins += fmt::format("            <plugin name=\"{}\">\r\n"
								   "              <description>{}</description>\r\n"
								   "              <files>\r\n{}              </files>\r\n"
								   "              <typeDescriptor><type name=\"Optional\" /></typeDescriptor>\r\n"
								   "            </plugin>\r\n",
				xml_text(choice.name), xml_text(description(choice)), files);
		}
		// Every file sits in its choice's own list, none in the lists outside the page, so each
		// choice reads whole.
		return fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
						   "<config xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
						   "xsi:noNamespaceSchemaLocation=\"http://qconsulting.ca/fo3/ModConfig5.0.xsd\">\r\n"
						   "  <moduleName>Orvelline</moduleName>\r\n"
						   "  <installSteps order=\"Explicit\">\r\n"
						   "    <installStep name=\"Fast travel\">\r\n"
						   "      <optionalFileGroups order=\"Explicit\">\r\n"
						   "        <group name=\"When is fast travel refused?\" type=\"SelectExactlyOne\">\r\n"
						   "          <plugins order=\"Explicit\">\r\n"
						   "{}"
						   "          </plugins>\r\n"
						   "        </group>\r\n"
						   "      </optionalFileGroups>\r\n"
						   "    </installStep>\r\n"
						   "  </installSteps>\r\n"
						   "</config>\r\n",
			plugins);
	}

	int write(const std::vector<std::string>& data_files)
	{
		for (const auto& file : data_files)
			if (!file.starts_with(data_folder)) {
				std::fprintf(stderr, "orv-fomod: %s is not below %.*s\n", file.c_str(),
					static_cast<int>(data_folder.size()), data_folder.data());
				return 2;
			}
		for (const auto& choice : choices)
			if (!choice.folder.empty())
				write_settings(choice);
		std::ofstream("fomod/ModuleConfig.xml", std::ios::binary) << module_config(data_files);
		return 0;
	}

	int read()
	{
		DKUtil::Config::SettingsFile file(settings_file_name);
		for (const auto& entry : settings::registered)
			file.register_setting(entry.setting, entry.default_value);
		file.Load();
		for (const auto& entry : settings::registered)
			fmt::print("{} = {}\n", entry.setting.key(), entry.setting.value());
		for (const auto& error : diag::captured_errors())
			fmt::print("report: {}\n", error);
		return diag::captured_errors().empty() ? 0 : 1;
	}
}

int main(int argc, char** argv)
{
	try {
		const std::string_view mode = argc > 1 ? argv[1] : "";
		if (mode == "write" && argc > 2) {
			const int code = write({ argv + 2, argv + argc });
			// A generator report is a file that would not be what the plug-in writes.
			for (const auto& error : diag::captured_errors())
				std::fprintf(stderr, "orv-fomod: %s\n", error.c_str());
			return diag::captured_errors().empty() ? code : 1;
		}
		if (mode == "read" && argc == 2)
			return read();
		std::fprintf(stderr, "usage: orv-fomod write FILE... | orv-fomod read\n");
		return 2;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "orv-fomod: %s\n", e.what());
		return 1;
	}
}
