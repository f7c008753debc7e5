#pragma once
// One INI settings file: its numbered parser, its path below Data\SFSE\Plugins, the table of the
// settings it holds, and its reading again while the game runs.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/platform.h"
#include "orvelline/names.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DKUtil::Config
{
	namespace detail
	{
		// Declared only, so that the settings' users do not all compile the INI library; the parser's
		// own users include DKUtil/Impl/Config/ini.h.
		class IParser;
		class Ini;

		// A registered setting's default, and its copy that a reading while the game runs fills:
		// the setting takes the copy's value only when the whole file reads without a problem.
		class IStaged
		{
		public:
			virtual ~IStaged() = default;
			virtual void reset() = 0;   // the copy back to the default
			virtual void commit() = 0;  // the copy's value into the setting
		};

		template <class T, DataType Tag> class Staged final : public IStaged
		{
		public:
			Staged(AData<T, Tag>& setting, T default_value)
				: _setting(setting), _copy(setting.key(), setting.section()), _default(std::move(default_value))
			{
				_copy.set_range(setting.minimum(), setting.maximum());
			}

			void reset() override { _copy.reset_to(_default); }
			void commit() override { _setting.take_value_of(_copy); }

			[[nodiscard]] AData<T, Tag>& copy() noexcept { return _copy; }
			[[nodiscard]] const T& default_value() const noexcept { return _default; }

		private:
			AData<T, Tag>& _setting;
			AData<T, Tag> _copy;
			T _default;
		};
	}

	// Stays relative: it resolves against the working directory, which in the game holds Data.
	inline constexpr std::string_view settings_folder = orvelline::names::plugins_folder;

	class SettingsFile
	{
	public:
		explicit SettingsFile(std::string_view file_name);
		SettingsFile(const SettingsFile&) = delete;
		SettingsFile& operator=(const SettingsFile&) = delete;
		~SettingsFile();

		// The one registration: the setting takes its default now, and again from every reading
		// of a file that lacks its key, as at the next start.
		template <class T, detail::DataType Tag>
		void register_setting(detail::AData<T, Tag>& setting, std::type_identity_t<T> default_value)
		{
			const bool first = !_table.find(setting.key());
			detail::register_setting(_table, setting, default_value);
			if (!first)
				return;
			auto staged = std::make_unique<detail::Staged<T, Tag>>(setting, std::move(default_value));
			detail::register_setting(_staging, staged->copy(), staged->default_value());
			_staged.push_back(std::move(staged));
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
				read,       // read without a problem: the settings hold what it says
				refused,    // read, or tried, with problems: the settings keep their values
				removed,    // the file is gone since the last call
				waiting,    // empty or without any setting's key, most likely a save in progress
			} outcome = Outcome::unchanged;
			// Each problem's text, only the first time a saved state of the file shows it.
			std::vector<std::string> problems;
		};

		// Reads the file again when it may say something new: its last-write time or size
		// differs from those of the file last read or written, or the last reading failed. The
		// same reading as Load's, into copies of the settings that the settings take only when
		// the whole file is good; but nothing is ever shown or written: a file that is gone
		// stays gone. A file that could not be read is tried at every call, as one held open by
		// another program is readable once it lets go. An empty file, or one without any
		// setting's key, takes the defaults only when the next call finds it so again: an
		// editor that empties the file before writing it may be caught in between. One caller
		// at a time.
		Reread ReadIfChanged();

		// Called with each text read from the file, at start and at each reading while the game
		// runs, before its settings take anything from it.
		using TextRead = void (*)(std::string_view text);
		void on_text_read(TextRead listener) noexcept { _on_text_read = listener; }

		[[nodiscard]] std::uint32_t id() const noexcept { return _id; }
		[[nodiscard]] const std::string& file_name() const noexcept { return _file_name; }
		// The file Load read, which ReadIfChanged follows.
		[[nodiscard]] detail::IParser& parser() noexcept { return *_parser; }
		[[nodiscard]] const detail::SettingsTable& table() const noexcept { return _table; }

	private:
		// What the reading while the game runs is doing between two calls.
		enum class Doing
		{
			following,      // the file as last read or written: read again when it changes
			second_look,    // the last call found no setting's key: the next reads it, and takes it as it is
			retrying,       // the last call could not load the file: each call tries again
			retrying_told,  // as retrying, from the start, whose box told why
			gone,           // the file is gone, and that was said
		};

		void parse(detail::Ini& parser, const std::string& path);
		Reread read_again(const std::optional<detail::FileStamp>& now);
		Reread refuse(
			const std::optional<detail::FileStamp>& now, std::vector<std::string> problems, bool told_at_start);

		std::uint32_t _id;
		std::string _file_name;
		std::unique_ptr<detail::IParser> _parser;  // holds a reference to _table, which it only uses later
		detail::SettingsTable _table;
		// The reading while the game runs goes into the copies, through a table of its own.
		std::vector<std::unique_ptr<detail::IStaged>> _staged;
		detail::SettingsTable _staging;
		TextRead _on_text_read = nullptr;

		// The file the reading while the game runs follows: absolute, or, when the code page
		// cannot name it so, the relative path and the working folder it holds for.
		std::string _followed;
		std::optional<std::string> _start_folder;
		Doing _doing = Doing::following;
		std::optional<detail::FileStamp> _stamp;  // of the file last read or written
		// The problems last given out, and the state of the file that showed them.
		struct Told
		{
			std::optional<detail::FileStamp> stamp;
			std::vector<std::string> problems;
		} _told;
	};
}
