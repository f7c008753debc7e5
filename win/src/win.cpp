#include "win/win.h"

#include "win/presence.h"

#include <windows.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace win
{
	namespace detail
	{
		void close_handle(void* handle) noexcept { ::CloseHandle(handle); }
		void unmap_view(void* view) noexcept { ::UnmapViewOfFile(view); }
		void free_virtual(void* block) noexcept { ::VirtualFree(block, 0, MEM_RELEASE); }
		void free_co_task(void* memory) noexcept { ::CoTaskMemFree(memory); }
		void free_local(void* memory) noexcept { ::LocalFree(memory); }
		void close_reg_key(void* key) noexcept { ::RegCloseKey(static_cast<HKEY>(key)); }
	}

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

	std::string failed_with_code(std::string_view call, error_code error)
	{
		auto text = fmt::format("{} failed with code: 0x{:08X}", call, error);
		wchar_t* raw = nullptr;
		const DWORD length = ::FormatMessageW(
			FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
			0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
		const unique_local_text owned(raw);
		std::wstring_view message(raw, raw ? length : 0);
		// The system's texts end with a line break, which would split a log entry.
		while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
			message.remove_suffix(1);
		if (!message.empty())
			text += fmt::format(" ({})", to_utf8(message));
		return text;
	}

	std::optional<std::wstring> module_file_name(void* module)
	{
		std::wstring buffer(MAX_PATH, L'\0');
		for (;;) {
			const DWORD length
				= ::GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
			if (length == 0)
				return std::nullopt;
			// A cut name fills the whole buffer: try again with a larger one.
			if (length < buffer.size()) {
				buffer.resize(length);
				return buffer;
			}
			buffer.resize(buffer.size() * 2);
		}
	}

	void* module_handle(const std::wstring& name) { return ::GetModuleHandleW(name.c_str()); }

	presence detail::presence_after(unsigned long error) noexcept
	{
		switch (error) {
		case ERROR_FILE_NOT_FOUND:
		case ERROR_PATH_NOT_FOUND:
		case ERROR_BAD_NETPATH:
		case ERROR_INVALID_NAME: return { presence::answer::absent };
		default: return { presence::answer::unknown, error };
		}
	}

	presence presence_at(std::wstring_view path)
	{
		if (::GetFileAttributesW(std::wstring(path).c_str()) != INVALID_FILE_ATTRIBUTES)
			return { presence::answer::present };
		return detail::presence_after(::GetLastError());
	}

	unsigned long processes_on_console() noexcept
	{
		DWORD ids[2];
		return ::GetConsoleProcessList(ids, 2);
	}

	utf8_console::utf8_console() noexcept
	{
		const UINT previous = ::GetConsoleOutputCP();
		if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
			_previous = previous;
	}

	utf8_console::~utf8_console()
	{
		if (_previous != 0)
			::SetConsoleOutputCP(_previous);
	}

	file_reader::file_reader(std::wstring_view path)
		// Shared as the C runtime's fopen shares a file: a tool that holds it open for writing does
		// not stop the game's start.
		: _file(::CreateFileW(std::wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
			OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
	{
		setg(_buffer, _buffer, _buffer);
	}

	std::size_t file_reader::read_some(char_type* out, std::size_t count) noexcept
	{
		DWORD read = 0;
		const auto wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
		if (!_file || !::ReadFile(_file.get(), out, wanted, &read, nullptr))
			return 0;
		_file_position += read;
		return read;
	}

	file_reader::int_type file_reader::underflow()
	{
		if (gptr() == egptr())
			setg(_buffer, _buffer, _buffer + read_some(_buffer, sizeof _buffer));
		return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
	}

	std::streamsize file_reader::xsgetn(char_type* out, std::streamsize count)
	{
		const auto buffered = std::min<std::streamsize>(count, egptr() - gptr());
		std::copy_n(gptr(), buffered, out);
		gbump(static_cast<int>(buffered));
		std::streamsize done = buffered;
		// A short rest goes through the buffer, so that the reads after it find their bytes there.
		while (done < count) {
			const auto left = static_cast<std::size_t>(count - done);
			if (left < sizeof _buffer) {
				if (underflow() == traits_type::eof())
					break;
				const auto chunk = std::min<std::streamsize>(count - done, egptr() - gptr());
				std::copy_n(gptr(), chunk, out + done);
				gbump(static_cast<int>(chunk));
				done += chunk;
				continue;
			}
			const auto read = read_some(out + done, left);
			if (read == 0)
				break;
			done += static_cast<std::streamsize>(read);
		}
		return done;
	}

	file_reader::pos_type file_reader::seekoff(
		off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which)
	{
		if (!_file || !(which & std::ios_base::in))
			return pos_type(off_type(-1));
		// The file's position is past the buffered bytes that are not read yet.
		const off_type unread = egptr() - gptr();
		// Telling the position asks the system nothing and keeps the buffer; only a move drops it.
		if (from == std::ios_base::cur && offset == 0)
			return pos_type(_file_position - unread);
		LARGE_INTEGER distance{}, now{};
		distance.QuadPart = from == std::ios_base::cur ? offset - unread : offset;
		const DWORD method = from == std::ios_base::beg ? FILE_BEGIN
			: from == std::ios_base::cur                ? FILE_CURRENT
														: FILE_END;
		if (!::SetFilePointerEx(_file.get(), distance, &now, method))
			return pos_type(off_type(-1));
		_file_position = now.QuadPart;
		setg(_buffer, _buffer, _buffer);
		return pos_type(now.QuadPart);
	}

	file_reader::pos_type file_reader::seekpos(pos_type position, std::ios_base::openmode which)
	{
		return seekoff(off_type(position), std::ios_base::beg, which);
	}

	result<memory_region> query_memory(std::uint64_t address)
	{
		MEMORY_BASIC_INFORMATION mbi{};
		if (::VirtualQuery(reinterpret_cast<void*>(address), &mbi, sizeof mbi) == 0)
			return { .value = std::nullopt, .error = ::GetLastError() };
		constexpr DWORD execute = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
		// A guard page faults at the first touch, whatever its protection.
		const bool executable
			= mbi.State == MEM_COMMIT && (mbi.Protect & execute) != 0 && (mbi.Protect & PAGE_GUARD) == 0;
		return { memory_region{ .base = reinterpret_cast<std::uint64_t>(mbi.BaseAddress),
			.size = mbi.RegionSize,
			.free = mbi.State == MEM_FREE,
			.executable = executable } };
	}

	std::uint64_t allocation_granularity()
	{
		SYSTEM_INFO info{};
		::GetSystemInfo(&info);
		return info.dwAllocationGranularity;
	}

	result<unique_virtual> allocate_code(std::uint64_t address, std::uint64_t size)
	{
		void* const block = ::VirtualAlloc(reinterpret_cast<void*>(address), static_cast<SIZE_T>(size),
			MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
		if (!block)
			return { .value = std::nullopt, .error = ::GetLastError() };
		return { unique_virtual(block) };
	}

	unprotect::unprotect(void* code, std::size_t count) noexcept : _code(code), _count(count)
	{
		DWORD previous = 0;
		_lifted = ::VirtualProtect(code, count, PAGE_EXECUTE_READWRITE, &previous) != 0;
		_previous = previous;
		if (!_lifted)
			_error = ::GetLastError();
	}

	bool unprotect::restore() noexcept
	{
		if (!_lifted)
			return true;
		_lifted = false;
		DWORD ignored = 0;
		if (::VirtualProtect(_code, _count, static_cast<DWORD>(_previous), &ignored))
			return true;
		_error = ::GetLastError();
		return false;
	}
}
