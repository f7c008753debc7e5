#pragma once
// The one line every test program prints for a message box it answered, with one escaping rule
// for its texts, so that a test reads the boxes of every program alike.

#include <string>
#include <string_view>

namespace standin
{
	// Backslash, line feed and carriage return escaped, so that a text stays on its line.
	std::string box_escape(std::string_view text);

	// "box <kind> style=0x<style> caption=<caption> text=<text> answer=<answer>" and a line feed,
	// in one write: a megabyte-long text printed piecemeal would take minutes through a pipe. A
	// null caption or text shows as "(null)"; wide texts show as UTF-8.
	void print_box(char kind, unsigned style, const char* caption, const char* text, int answer);
	void print_box(char kind, unsigned style, const wchar_t* caption, const wchar_t* text, int answer);
}
