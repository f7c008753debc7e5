#pragma once
// One INI settings file: its numbered parser, its path below Data\SFSE\Plugins and the table of
// the settings it holds.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/ini.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace DKUtil::Config
{
	// Stays relative: it resolves against the working directory, which in the game holds Data.
	inline constexpr std::string_view settings_folder = "Data\\SFSE\\Plugins\\";

	class SettingsFile
	{
	public:
		explicit SettingsFile(std::string_view file_name);
		SettingsFile(const SettingsFile&) = delete;
		SettingsFile& operator=(const SettingsFile&) = delete;

		template <class T, detail::DataType Tag>
		void register_setting(detail::AData<T, Tag>& setting, std::type_identity_t<T> default_value)
		{
			detail::register_setting(_table, setting, std::move(default_value));
		}

		// Reads the file when anything is at its path, else writes it with the defaults. A
		// present file is never written: it is the user's.
		void Load();

		[[nodiscard]] std::uint32_t id() const noexcept { return _id; }
		[[nodiscard]] const std::string& file_name() const noexcept { return _file_name; }
		[[nodiscard]] detail::IParser& parser() noexcept { return *_parser; }
		[[nodiscard]] const detail::SettingsTable& table() const noexcept { return _table; }

	private:
		std::uint32_t _id;
		std::string _file_name;
		std::unique_ptr<detail::IParser> _parser;  // holds a reference to _table, which it only uses later
		detail::SettingsTable _table;
	};
}
