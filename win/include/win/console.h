#pragma once
// The console the installation check writes to. Free of system headers.

namespace win
{
	// How many processes share this process's console; 0 without one.
	unsigned long processes_on_console() noexcept;

	// The console shows UTF-8 for the object's life, as the installation check writes it; the
	// old code page comes back after, since a command prompt's console outlives the check.
	// Nothing changes without a console.
	class utf8_console
	{
	public:
		utf8_console() noexcept;
		utf8_console(const utf8_console&) = delete;
		utf8_console& operator=(const utf8_console&) = delete;
		~utf8_console();

	private:
		unsigned _previous = 0;  // 0: nothing to put back
	};
}
