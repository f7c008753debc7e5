#pragma once
// The settings text line by line, as the parser's document reads each line: which line opens a
// section, which gives a key its value, and which the document passes over.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace DKUtil::Config::detail
{
	struct IniLine
	{
		enum class Kind
		{
			blank,    // empty, or only blanks
			comment,  // its first character after blanks is ";" or "#"
			section,  // opens the section `section`
			key,      // gives `key` the value `value` in the section `section`
			ignored,  // anything else: the document reads nothing there (a key without "=", say)
		};
		std::size_t number;  // counted from 1
		Kind kind;
		std::string text;     // the line without its line end and surrounding blanks
		std::string section;  // the section it stands in, or opens; empty before the first header
		std::string key = {};
		std::string value = {};
	};

	// A line ends at CR LF, LF or CR. A UTF-8 byte-order mark at the start is no part of the
	// first line. Each line is read by a document of the parser's own kind and switches, so the
	// lines mean what they mean to the parser.
	std::vector<IniLine> ini_lines(std::string_view text);

	// Whether the document takes two section or key names for one: it folds only ASCII letters.
	bool same_ini_name(std::string_view a, std::string_view b) noexcept;
}
