// The Windows edge of the reports: message boxes and termination.

#include "diag/report.h"

#include "DKUtil/Logger.h"

#include <windows.h>

#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;  // this module's own image, not the game's

namespace
{
	std::wstring utf8_to_wide(std::string_view text)
	{
		// Invalid bytes must fail the conversion: with flags 0 the system would replace them
		// and the box could never say the text was bad.
		const int size = static_cast<int>(text.size());
		const int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
		if (count == 0)
			return L"<character encoding error>";
		std::wstring wide(static_cast<std::size_t>(count), L'\0');
		if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), count) == 0)
			return L"<character encoding error>";
		return wide;
	}

	std::wstring own_file_name()
	{
		const auto self = reinterpret_cast<HMODULE>(&__ImageBase);
		std::wstring buffer(260, L'\0');
		for (;;) {
			const DWORD length = ::GetModuleFileNameW(self, buffer.data(), static_cast<DWORD>(buffer.size()));
			if (length == 0)
				return {};
			if (length < buffer.size()) {
				buffer.resize(length);
				break;
			}
			buffer.resize(buffer.size() * 2);  // the name was cut
		}
		const auto slash = buffer.find_last_of(L"\\/");
		return slash == std::wstring::npos ? buffer : buffer.substr(slash + 1);
	}

	void log_critical(std::string_view text, const std::source_location& loc)
	{
		spdlog::default_logger_raw()->log(DKUtil::Logger::detail::to_spdlog(loc), spdlog::level::critical, "{}", text);
	}
}

void report_fatal(std::string_view message, std::source_location loc)
{
	const auto body = utf8_to_wide(diag::fatal_body(loc, message));
	const auto caption = own_file_name();
	log_critical(message, loc);
	::MessageBoxW(nullptr, body.c_str(), caption.empty() ? nullptr : caption.c_str(), MB_OK);
	::TerminateProcess(::GetCurrentProcess(), diag::exit_code_fatal);
	::ExitProcess(diag::exit_code_fatal);  // not reached: termination of the own process does not return
}

void report_error(std::string_view detail, std::source_location loc)
{
	log_critical(detail, loc);
	const auto text = diag::error_dialog_text(loc, detail);
	if (::MessageBoxA(nullptr, text.c_str(), "Orvelline", MB_YESNO | MB_ICONWARNING) == IDYES)
		::TerminateProcess(::GetCurrentProcess(), diag::exit_code_user_exit);
}
