#include "win/text.h"

#include <windows.h>

#include <algorithm>

namespace win
{
	namespace
	{
		// CP_ACP and CP_OEMCP stand for a code page whose flags rules differ: find which.
		UINT resolved(UINT code_page)
		{
			switch (code_page) {
			case CP_ACP: return ::GetACP();
			case CP_OEMCP: return ::GetOEMCP();
			default: return code_page;
			}
		}

		// The code pages for which the conversion calls take no flags at all.
		bool takes_no_flags(UINT code_page)
		{
			return code_page == 42 || (code_page >= 50220 && code_page <= 50229) || code_page == 52936
				|| code_page == 54936 || (code_page >= 57002 && code_page <= 57011) || code_page == CP_UTF7;
		}
	}

	std::optional<std::wstring> widen(std::string_view text, unsigned code_page)
	{
		if (text.empty())
			return std::wstring();
		const UINT page = resolved(code_page);
		const DWORD flags = takes_no_flags(page) ? 0 : MB_ERR_INVALID_CHARS;
		const int size = static_cast<int>(text.size());
		const int count = ::MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
		if (count <= 0)
			return std::nullopt;
		std::wstring wide(static_cast<std::size_t>(count), L'\0');
		if (::MultiByteToWideChar(page, flags, text.data(), size, wide.data(), count) != count)
			return std::nullopt;
		return wide;
	}

	std::optional<std::string> narrow(std::wstring_view text, unsigned code_page)
	{
		if (text.empty())
			return std::string();
		const UINT page = resolved(code_page);
		// UTF-8 reports a character it cannot encode (an unpaired surrogate) through its own
		// flag; the other code pages through the default-character answer, which UTF-8 refuses.
		const bool is_utf8 = page == CP_UTF8;
		const bool bare = takes_no_flags(page);
		const DWORD flags = is_utf8 ? WC_ERR_INVALID_CHARS : bare ? 0 : WC_NO_BEST_FIT_CHARS;
		BOOL lossy = FALSE;
		BOOL* const lossy_answer = is_utf8 || bare ? nullptr : &lossy;
		const int size = static_cast<int>(text.size());
		const int count = ::WideCharToMultiByte(page, flags, text.data(), size, nullptr, 0, nullptr, lossy_answer);
		if (count <= 0 || lossy)
			return std::nullopt;
		std::string out(static_cast<std::size_t>(count), '\0');
		if (::WideCharToMultiByte(page, flags, text.data(), size, out.data(), count, nullptr, lossy_answer) != count
			|| lossy)
			return std::nullopt;
		return out;
	}

	std::string utf8_to_ansi(std::string_view text)
	{
		const int size = static_cast<int>(text.size());
		const int wide_size = text.empty() ? 0 : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
		if (wide_size <= 0)
			return {};
		std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
		::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
		// No best fit: under 1251 "vraié" would show as "vraie", a value the file does not hold.
		const UINT page = ::GetACP();
		const bool bare = page == CP_UTF8 || takes_no_flags(page);
		const DWORD flags = bare ? 0 : WC_NO_BEST_FIT_CHARS;
		const char* const unheld = bare ? nullptr : "?";
		const int count = ::WideCharToMultiByte(page, flags, wide.data(), wide_size, nullptr, 0, unheld, nullptr);
		std::string out(static_cast<std::size_t>(std::max(count, 0)), '\0');
		if (count > 0)
			::WideCharToMultiByte(page, flags, wide.data(), wide_size, out.data(), count, unheld, nullptr);
		return out;
	}

	std::string to_utf8(std::wstring_view text)
	{
		if (text.empty())
			return {};
		const int size = static_cast<int>(text.size());
		const int count = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
		std::string out(static_cast<std::size_t>(count > 0 ? count : 0), '\0');
		if (count > 0)
			::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), count, nullptr, nullptr);
		return out;
	}

}
