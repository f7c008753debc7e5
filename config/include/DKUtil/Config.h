#pragma once
// One INI settings file: its numbered parser, its path below Data\SFSE\Plugins and the table of
// the settings it holds.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/platform.h"

#include <cstdint>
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
		// present file is never written: it is the user's.
		void Load();

		// What a reading while the game runs found.
		struct Reread
		{
			enum class Outcome
			{
				unchanged,  // nothing read: the file is as last read or written, or gone
				read,       // read without a problem into the staging settings
				refused,    // read, or tried, with problems: the staging settings must not be used
			} outcome = Outcome::unchanged;
			// Each report's detail, only the first time a saved state of the file shows them.
			std::vector<std::string> problems;
		};

		// Reads the file again, into the settings of `staging`, when its last-write time or size
		// differs from those of the file last read or written. The same reading as Load's, but
		// nothing is ever shown or written: a file that is gone stays gone. A file that could
		// not be opened is tried again at the next call, as one held open by an editor will be
		// readable once it lets go.
		Reread ReadIfChanged(detail::SettingsTable& staging);

		[[nodiscard]] std::uint32_t id() const noexcept { return _id; }
		[[nodiscard]] const std::string& file_name() const noexcept { return _file_name; }
		[[nodiscard]] detail::IParser& parser() noexcept { return *_parser; }
		[[nodiscard]] const detail::SettingsTable& table() const noexcept { return _table; }

	private:
		std::uint32_t _id;
		std::string _file_name;
		std::unique_ptr<detail::IParser> _parser;  // holds a reference to _table, which it only uses later
		detail::SettingsTable _table;
		std::optional<detail::FileStamp> _stamp;  // of the file last read or written
		// The state of the file whose problems were last given out, and those problems.
		std::optional<detail::FileStamp> _refused;
		std::vector<std::string> _refused_problems;
		bool _retry = false;  // the last reading could not open the file
	};
}
