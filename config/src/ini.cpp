// The one place that instantiates the document: Debian's SimpleIni keeps its implementation
// behind SI_IMPLEMENTATION.
#define SI_IMPLEMENTATION
#include "DKUtil/Impl/Config/ini.h"

#include "DKUtil/Impl/Config/encoding.h"
#include "DKUtil/Impl/Config/lines.h"
#include "DKUtil/Impl/Config/platform.h"
#include "DKUtil/Impl/Config/values.h"
#include "diag/report.h"
#include "win/cold.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>

template class CSimpleIniTempl<char, SI_NoCase<char>, SI_ConvertA<char>>;

namespace DKUtil::Config::detail
{
	namespace
	{
		template <class Setting, class Items> void store(Setting& setting, Items&& items)
		{
			if (items.size() >= 2)
				setting.set_collection(std::forward<Items>(items));
			else
				setting.set_value(std::move(items.front()));
		}

		struct file_closer
		{
			void operator()(std::FILE* file) const noexcept { std::fclose(file); }
		};

		SettingsText refused(ProblemKind kind, std::string why)
		{
			return SettingsText{ .text = {}, .refused = kind, .why = std::move(why) };
		}

		// SimpleIni passes over a line with "[" but no "]", yet names the section of the keys
		// below it after the text from its "[" on, or takes a "]" on a later line for its end.
		// Blanked, such a line sets nothing, as every other line that is neither header nor key.
		// The text is copied only when it holds one.
		std::optional<std::string> without_open_headers(std::string_view text)
		{
			std::optional<std::string> blanked;
			const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
			for (std::size_t at = start; at < text.size();) {
				const auto end = std::min(text.find_first_of("\r\n", at), text.size());
				const auto first = text.find_first_not_of(" \t", at);
				if (first < end && text[first] == '['
					&& text.substr(first, end - first).find(']') == std::string_view::npos) {
					if (!blanked)
						blanked.emplace(text);
					std::fill(blanked->begin() + static_cast<std::ptrdiff_t>(first),
						blanked->begin() + static_cast<std::ptrdiff_t>(end), ' ');
				}
				at = end + 1;
			}
			return blanked;
		}

		// The one dispatch by type tag: the tag names the setting's type, since only AData sets
		// one. A tag without a type (kError) visits nothing.
		template <class Visit> void visit_typed(IData& setting, Visit&& visit)
		{
			switch (setting.type()) {
			case DataType::kBoolean: visit(static_cast<Boolean&>(setting)); break;
			case DataType::kDouble: visit(static_cast<Double&>(setting)); break;
			case DataType::kInteger: visit(static_cast<Integer&>(setting)); break;
			case DataType::kString: visit(static_cast<String&>(setting)); break;
			case DataType::kError: break;
			}
		}

		std::string value_text(const Boolean& b) { return b.value() ? "true" : "false"; }
		std::string value_text(const Double& d) { return fmt::format("{:f}", d.value()); }
		std::string value_text(const Integer& i) { return fmt::format("{}", i.value()); }
		std::string value_text(const String& s)
		{
			if (s.is_collection() && s.collection())
				return fmt::format("{}", fmt::join(*s.collection(), ", "));
			return s.value();
		}
	}

	ORV_COLD SettingsText read_settings_text(const std::string& path)
	{
		// The same text and bound as the parser's own error buffer.
		const auto file_error = [&] {
			std::array<char, 72> why{};
			describe_errno(why.data(), why.size());
			return refused(ProblemKind::load_failed, why.data());
		};
		const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
		if (!file)
			return file_error();
		std::string bytes;
		char buffer[4096];
		for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
			bytes.append(buffer, got);
		if (std::ferror(file.get()))
			return file_error();
		return settings_text_of(std::move(bytes));
	}

	ORV_COLD SettingsText settings_text_of(std::string bytes)
	{
		if (const auto mark = utf16_mark(bytes); mark != Utf16Mark::none) {
			// Read as its UTF-8; the file itself stays as the user saved it.
			auto utf8 = utf8_of_utf16(std::string_view(bytes).substr(2), mark);
			if (!utf8)
				return refused(ProblemKind::load_failed, "The file is not valid UTF-16 after its byte-order mark");
			// As a NUL byte in UTF-8 would, a NUL character ends the document's reading there.
			if (utf8->find('\0') != std::string::npos)
				return refused(ProblemKind::load_failed,
					"The file holds a NUL character after its byte-order mark, where its reading would stop");
			return SettingsText{ .text = *std::move(utf8) };
		}
		// The document would read the text up to its first NUL, or between them; UTF-16 saved
		// without a mark then reads as a file of no keys, and every setting silently as false.
		if (bytes.find('\0') != std::string::npos)
			return refused(ProblemKind::nul_bytes,
				"The file holds NUL bytes, so it is probably UTF-16 without a byte-order mark: save it as UTF-8");
		return SettingsText{ .text = std::move(bytes) };
	}

	ORV_COLD Ini::Ini(
		std::uint32_t id, std::string file_path, std::string file_name, std::string content, SettingsTable& table)
		: IParser(id, std::move(file_path), std::move(file_name), std::move(content), table)
	{
		set_up(_document);
	}

	Ini::~Ini() = default;

	ORV_COLD void Ini::report(Problem problem, std::source_location loc)
	{
		if (_problems)
			_problems->push_back(std::move(problem));
		else
			report_error(problem.detail, loc);
	}

	void Ini::report_exception(std::string_view failed, const std::exception& e, std::source_location loc) noexcept
	{
		try {
			report({ ProblemKind::unexpected, fmt::format("DKU_C: Parser#{}: {}\n{}", _id, failed, e.what()) }, loc);
		} catch (...) { }
	}

	const char* Ini::error_text()
	{
		_error.fill('\0');
		describe_errno(_error.data(), _error.size());
		return _error.data();
	}

	ORV_COLD void Ini::Parse(const char* text)
	{
		try {
			Parse(text ? SettingsText{ .text = text } : read_settings_text(_file_path));
		} catch (const std::exception& e) {
			report_exception("Parsing failed!", e, std::source_location::current());
		}
	}

	void Ini::Parse(const SettingsText& file)
	{
		try {
			if (_document.IsEmpty())
				_document.SetUnicode(true);  // decides only whether a later save may carry a byte-order mark

			_text = file.text;
			const auto blanked = file.refused ? std::nullopt : without_open_headers(file.text);
			const std::string& read = blanked ? *blanked : file.text;
			const SI_Error loaded = file.refused ? SI_FAIL : _document.LoadData(read.data(), read.size());
			_load_failed = loaded < 0;
			if (loaded < 0) {
				const std::string why = file.refused ? file.why : std::string(error_text());
				report({ file.refused.value_or(ProblemKind::load_failed),
					fmt::format("DKU_C: Parser#{}: Loading failed! -> {}\n{}", _id, _file_path, why) });
			}

			Document::TNamesDepend sections;
			_document.GetAllSections(sections);
			for (const auto& section : sections) {
				Document::TNamesDepend keys;
				_document.GetAllKeys(section.pItem, keys);
				for (const auto& key : keys) {
					const char* value = _document.GetValue(section.pItem, key.pItem, nullptr);
					if (!value)
						continue;
					// The table's keys keep their letter case, unlike the document's; and the
					// section a key stands in does not matter.
					_section = section.pItem;
					if (const auto* entry = _table.find(key.pItem))
						apply(*entry->setting, key.pItem, value);
				}
			}
			_section = nullptr;
			_text = {};
			_lines.reset();
			_value_lines.clear();

			if (_document.Save(_content, false) < 0) {
				const std::string why = error_text();
				report(
					{ ProblemKind::save_failed, fmt::format("DKU_C: Parser#{}: Saving data failed!\n{}", _id, why) });
			}
		} catch (const std::exception& e) {
			_section = nullptr;
			_text = {};
			_lines.reset();
			_value_lines.clear();
			report_exception("Parsing failed!", e, std::source_location::current());
		}
	}

	template <class Setting, class Convert>
	void Ini::convert(
		Setting& setting, std::string_view key, std::string_view value, std::string_view label, Convert&& items_of)
	{
		try {
			store(setting, items_of(value));
		} catch (const std::exception& e) {
			err_mismatch(e.what(), key, label, value);
		}
	}

	ORV_COLD void Ini::apply(IData& setting, std::string_view key, std::string_view value)
	{
		visit_typed(setting, [&]<class Setting>(Setting& typed) {
			if constexpr (std::is_same_v<Setting, Boolean>) {
				if (const auto v = parse_bool(value))
					typed.set_value(*v);
				else
					err_mismatch("Invalid bool input", key, "Boolean", value);
			} else if constexpr (std::is_same_v<Setting, Double>) {
				// A list stores all of its numbers or none.
				convert(typed, key, value, "Double", doubles_of);
			} else if constexpr (std::is_same_v<Setting, Integer>) {
				convert(typed, key, value, "Integer", integers_of);
			} else {
				convert(typed, key, value, "String", strings_of);
			}
		});
	}

	ORV_COLD void Ini::err_mismatch(
		std::string_view reason, std::string_view key, std::string_view label, std::string_view value)
	{
		report({ .kind = ProblemKind::value_mismatch,
			.detail
			= fmt::format("DKU_C: Parser#{}: {}\nValue type mismatch!\nFile: {}\nKey: {}, Expected: {}, Value: {}", _id,
				reason, _file_path, key, label, value),
			.key = std::string(key),
			.line = line_of(key) });
	}

	std::size_t Ini::line_of(std::string_view key)
	{
		// On a report only, with the lines read once for all of a Parse's reports, and looked up
		// by name: a file of many bad values would otherwise be read again for each. The last
		// line of a name is the one whose value the document holds.
		if (!_section)
			return 0;
		if (!_lines) {
			_lines = ini_lines(_text);
			for (const auto& line : *_lines)
				if (line.kind == IniLine::Kind::key)
					_value_lines.insert_or_assign(&line, line.number);
		}
		const IniLine named{ .number = 0, .kind = IniLine::Kind::key, .section = _section, .key = key };
		const auto found = _value_lines.find(&named);
		return found == _value_lines.end() ? 0 : found->second;
	}

	ORV_COLD void Ini::Generate()
	{
		try {
			Document::TNamesDepend sections;
			_document.GetAllSections(sections);
			for (const auto& section : sections)
				_document.Delete(section.pItem, nullptr);

			for (const auto key : _table.keys()) {
				const auto& entry = *_table.find(key);
				std::optional<std::string> value;
				visit_typed(*entry.setting, [&](const auto& typed) { value = value_text(typed); });
				if (!value)
					continue;
				const std::string section = entry.section.empty() ? std::string("Global") : std::string(entry.section);
				const std::string key_text(key);
				// Any failure, not only the general one: a key left out silently would be a
				// default file that lacks it.
				if (_document.SetValue(section.c_str(), key_text.c_str(), value->c_str()) < 0)
					report({ .kind = ProblemKind::generate_failed,
						.detail = fmt::format("DKU_C: Parser#{}: failed generating default value\nFile: {}\nKey: {}, "
											  "Section: {}Type: {}\nValue: {}",
							_id, _file_path, key_text, section, type_name(entry.setting->type()), *value),
						.key = key_text });
			}
		} catch (const std::exception& e) {
			report_exception("Generating failed!", e, std::source_location::current());
		}
	}

	ORV_COLD void Ini::Write(std::string_view path)
	{
		try {
			const std::string target = path.empty() ? _file_path : std::string(path);
			if (_document.SaveFile(target.c_str(), true) < 0) {
				const std::string why = error_text();
				report(
					{ ProblemKind::write_failed, fmt::format("DKU_C: Parser#{}: Writing file failed!\n{}", _id, why) });
			}
		} catch (const std::exception& e) {
			report_exception("Writing file failed!", e, std::source_location::current());
		}
	}
}
