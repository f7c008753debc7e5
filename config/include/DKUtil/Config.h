#pragma once
// One INI settings file: its numbered parser, its path below Data\SFSE\Plugins and the table of
// the settings it holds.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/platform.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DKUtil::Config
{
	namespace detail
	{
		// Declared only, so that the settings' users do not all compile the INI library; the parser's
		// own users include DKUtil/Impl/Config/ini.h.
		class IParser;
	}

	// Stays relative: it resolves against the working directory, which in the game holds Data.
	inline constexpr std::string_view settings_folder = "Data\\SFSE\\Plugins\\";

	class SettingsFile
	{
	public:
		explicit SettingsFile(std::string_view file_name);
		SettingsFile(const SettingsFile&) = delete;
		SettingsFile& operator=(const SettingsFile&) = delete;
		~SettingsFile();

		template <class T, detail::DataType Tag>
		void register_setting(detail::AData<T, Tag>& setting, std::type_identity_t<T> default_value)
		{
			detail::register_setting(_table, setting, std::move(default_value));
		}

		// Reads the file when anything is at its path, else writes it with the defaults. A
		// present file is never written: it is the user's. Fixes the file that ReadIfChanged
		// follows: this one, whatever the working folder becomes.
		void Load();

		// A larger file is read at start only: reading it again would hold a game thread.
		static constexpr std::uint64_t largest_reread = 64 * 1024;

		// What a reading while the game runs found.
		struct Reread
		{
			enum class Outcome
			{
				unchanged,  // nothing read: the file is as last read or written, or gone and said so
				read,       // read without a problem into the staging settings
				refused,    // read, or tried, with problems: the staging settings must not be used
				removed,    // the file is gone since the last call
				waiting,    // empty or without any setting's key, most likely a save in progress
			} outcome = Outcome::unchanged;
			// Each problem's text, only the first time a saved state of the file shows it.
			std::vector<std::string> problems;
		};

		// Reads the file again, into the settings of `staging`, when it may say something new:
		// its last-write time or size differs from those of the file last read or written, or
		// the last reading failed. The same reading as Load's, but nothing is ever shown or
		// written: a file that is gone stays gone. A file that could not be read is tried at
		// every call, as one held open by another program is readable once it lets go. An
		// empty file, or one without any setting's key, takes the defaults only when the next
		// call finds it so again: an editor that empties the file before writing it may be
		// caught in between.
		Reread ReadIfChanged(detail::SettingsTable& staging);

		[[nodiscard]] std::uint32_t id() const noexcept { return _id; }
		[[nodiscard]] const std::string& file_name() const noexcept { return _file_name; }
		// The file Load read, which ReadIfChanged follows.
		[[nodiscard]] const std::string& followed() const noexcept { return _followed; }
		[[nodiscard]] detail::IParser& parser() noexcept { return *_parser; }
		[[nodiscard]] const detail::SettingsTable& table() const noexcept { return _table; }

	private:
		std::uint32_t _id;
		std::string _file_name;
		std::unique_ptr<detail::IParser> _parser;  // holds a reference to _table, which it only uses later
		detail::SettingsTable _table;
		// The file the reading while the game runs follows: absolute, or, when the code page
		// cannot name it so, the relative path and the working folder it holds for.
		std::string _followed;
		std::optional<std::filesystem::path> _start_folder;
		std::optional<detail::FileStamp> _stamp;  // of the file last read or written
		// The state of the file whose problems were last given out, and those problems.
		std::optional<detail::FileStamp> _refused;
		std::vector<std::string> _refused_problems;
		bool _start_load_failed = false;  // told by the start's box, so not again while the file stays as it was
		bool _retry = false;              // the last reading could not load the file
		bool _removed = false;            // gone, and said so
		bool _empty_seen = false;         // the last call found no setting's key
	};
}
