/*
 * Builds one escaped line per message box and writes it to stdout; the wide version converts its
 * texts to UTF-8 and hands them to the narrow one.
 */
#include "box_line.h"

#include "win/text.h"

#include <cstdio>

namespace standin
{
	std::string box_escape(std::string_view text)
	{
		std::string out;
		out.reserve(text.size());
		for (const char c : text) {
			if (c == '\n')
				out += "\\n";
			else if (c == '\r')
				out += "\\r";
			else if (c == '\\')
				out += "\\\\";
			else
				out += c;
		}
		return out;
	}

	void print_box(char kind, unsigned style, const char* caption, const char* text, int answer)
	{
		// Room enough: "box W style=0xFFFFFFFF caption=" is 31 characters.
		char head[64];
		std::snprintf(head, sizeof head, "box %c style=0x%X caption=", kind, style);
		const std::string line = head + (caption ? box_escape(caption) : "(null)")
			+ " text=" + (text ? box_escape(text) : "(null)") + " answer=" + std::to_string(answer) + "\n";
		std::fwrite(line.data(), 1, line.size(), stdout);
	}

	void print_box(char kind, unsigned style, const wchar_t* caption, const wchar_t* text, int answer)
	{
		const auto utf8 = [](const wchar_t* wide) { return wide ? win::to_utf8(wide) : std::string(); };
		// The converted strings live until the whole call ends, so the pointers stay valid.
		print_box(kind, style, caption ? utf8(caption).c_str() : nullptr, text ? utf8(text).c_str() : nullptr, answer);
	}
}
