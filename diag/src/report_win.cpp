// The Windows edge of the reports: message boxes and termination.

#include "diag/report.h"

#include "DKUtil/Logger.h"
#include "orvelline/names.h"
#include "win/module.h"
#include "win/text.h"

#include <windows.h>

#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this module's own image, not the game's

namespace
{
	std::wstring own_file_name()
	{
		const auto path = win::module_file_name(&__ImageBase).value_or(std::wstring());
		return path.substr(path.find_last_of(L"\\/") + 1);
	}

	void log_critical(std::string_view text, const std::source_location& loc)
	{
		DKUtil::Logger::detail::write(loc, DKUtil::Logger::level::critical, "{}", fmt::make_format_args(text));
	}
}

void report_fatal(std::string_view message, std::source_location loc)
{
	// Invalid bytes must fail the conversion, or the box could never say the text was bad.
	const auto body = win::widen(diag::fatal_body(loc, message), win::utf8).value_or(L"<character encoding error>");
	const auto caption = own_file_name();
	log_critical(message, loc);
	::MessageBoxW(nullptr, body.c_str(), caption.empty() ? nullptr : caption.c_str(), MB_OK);
	::TerminateProcess(::GetCurrentProcess(), diag::exit_code_fatal);
	::ExitProcess(diag::exit_code_fatal);  // not reached: termination of the own process does not return
}

void report_error(std::string_view detail, std::source_location loc)
{
	log_critical(detail, loc);
	// The settings file is read as UTF-8; the box takes the system's code page.
	const auto text = win::utf8_to_ansi(diag::error_dialog_text(loc, detail));
	if (::MessageBoxA(nullptr, text.c_str(), ORVELLINE_PRODUCT_NAME, MB_YESNO | MB_ICONWARNING) == IDYES)
		::TerminateProcess(::GetCurrentProcess(), diag::exit_code_user_exit);
}
