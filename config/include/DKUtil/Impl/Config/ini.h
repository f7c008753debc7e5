#pragma once
// The INI parser: reads one settings file into the registered settings, and fills and writes
// the document from their defaults.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/document.h"
#include "DKUtil/Impl/Config/lines.h"
#include "DKUtil/Impl/Config/problem.h"

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace DKUtil::Config::detail
{
	// A settings file's text as the parser reads it, or why it cannot: a UTF-16 file that has
	// its byte-order mark comes as its UTF-8.
	struct SettingsText
	{
		std::string text;
		std::optional<ProblemKind> refused = {};  // load_failed or nul_bytes
		std::string why = {};                     // the error text for the report, when refused
	};
	SettingsText read_settings_text(const std::string& path);
	// The same from the file's bytes.
	SettingsText settings_text_of(std::string bytes);

	class IParser
	{
	public:
		IParser(
			std::uint32_t id, std::string file_path, std::string file_name, std::string content, SettingsTable& table)
			: _id(id), _file_path(std::move(file_path)), _file_name(std::move(file_name)), _content(std::move(content)),
			  _table(table)
		{ }
		IParser(const IParser&) = delete;
		IParser& operator=(const IParser&) = delete;
		virtual ~IParser() = default;

		// Each reports its own failures and never throws.
		virtual void Parse(const char* text) = 0;
		virtual void Write(std::string_view path) = 0;
		virtual void Generate() = 0;

		[[nodiscard]] std::uint32_t id() const noexcept { return _id; }
		[[nodiscard]] const std::string& file_path() const noexcept { return _file_path; }
		[[nodiscard]] const std::string& file_name() const noexcept { return _file_name; }
		[[nodiscard]] const std::string& content() const noexcept { return _content; }

	protected:
		std::uint32_t _id;
		std::string _file_path;
		std::string _file_name;
		std::string _content;
		SettingsTable& _table;
	};

	class Ini final : public IParser
	{
	public:
		using Document = detail::Document;

		Ini(std::uint32_t id, std::string file_path, std::string file_name, std::string content, SettingsTable& table);
		~Ini() override;

		// Null reads the file at the file path; a text is parsed in its place.
		void Parse(const char* text) override;
		// The file's text as already read from the file path, for a caller that reads it too.
		void Parse(const SettingsText& file);
		// An empty path means the file path.
		void Write(std::string_view path) override;
		void Generate() override;

		void err_mismatch(
			std::string_view reason, std::string_view key, std::string_view label, std::string_view value);

		[[nodiscard]] const Document& document() const noexcept { return _document; }

		// Each report goes into `problems` instead of a box: for a reading while the game runs,
		// where a box would stop a game thread, and for a program that shows reports its own way.
		void report_into(std::vector<Problem>* problems) noexcept { _problems = problems; }
		// Whether the last Parse could not load its file or text.
		[[nodiscard]] bool load_failed() const noexcept { return _load_failed; }

	private:
		void report(Problem problem, std::source_location loc = std::source_location::current());
		// The last net under the parser's own reports: an exception (out of memory, mostly) is
		// reported and the load goes on, so nothing escapes into the host.
		void report_exception(std::string_view failed, const std::exception& e, std::source_location loc) noexcept;
		const char* error_text();
		// The line of the key's value in the section that Parse is at; 0 when there is none.
		std::size_t line_of(std::string_view key);
		void apply(IData& setting, std::string_view key, std::string_view value);
		template <class Setting, class Convert>
		void convert(
			Setting& setting, std::string_view key, std::string_view value, std::string_view label, Convert&& items_of);

		Document _document;
		std::array<char, 72> _error{};
		std::vector<Problem>* _problems = nullptr;
		bool _load_failed = false;
		// While Parse runs: its text and the section it is at, which give a report its line.
		std::string_view _text;
		const char* _section = nullptr;
		// The text's lines, read at the first report of a Parse for the reports after it, and the
		// line of each key's value, by section and key.
		std::optional<std::vector<IniLine>> _lines;
		std::map<const IniLine*, std::size_t, KeyLineOrder> _value_lines;
	};
}
