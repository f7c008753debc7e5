#pragma once
// The plug-in's one way to do each basic Windows thing: owning types for handles, views and
// blocks, text conversion between UTF-16 and the code pages, reading a file, asking about and
// reserving memory, lifting a code page's protection, and the text of a failed call. Free of
// system headers, so platform-free headers may name the owning types and the memory region.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace win
{
	// Owns one value of a resource kind; Traits says which value means "none" and how to give
	// the resource back.
	template <class Traits> class unique_resource
	{
	public:
		using value_type = typename Traits::value_type;

		unique_resource() noexcept = default;
		explicit unique_resource(value_type value) noexcept : _value(value) { }
		unique_resource(unique_resource&& other) noexcept : _value(other.release()) { }
		unique_resource& operator=(unique_resource&& other) noexcept
		{
			if (this != &other)
				reset(other.release());
			return *this;
		}
		~unique_resource() { reset(); }

		[[nodiscard]] value_type get() const noexcept { return _value; }
		explicit operator bool() const noexcept { return _value != Traits::none(); }

		[[nodiscard]] value_type release() noexcept { return std::exchange(_value, Traits::none()); }
		void reset(value_type value = Traits::none()) noexcept
		{
			if (*this)
				Traits::close(_value);
			_value = value;
		}

	private:
		value_type _value = Traits::none();
	};

	namespace detail
	{
		void close_handle(void* handle) noexcept;
		void unmap_view(void* view) noexcept;
		void free_virtual(void* block) noexcept;
		void free_co_task(void* memory) noexcept;
		void free_local(void* memory) noexcept;
		void close_reg_key(void* key) noexcept;

		template <class T, void (*Close)(void*) noexcept> struct null_none
		{
			using value_type = T;
			static constexpr T none() noexcept { return nullptr; }
			static void close(T value) noexcept { Close(value); }
		};

		struct file_traits
		{
			using value_type = void*;
			static void* none() noexcept { return reinterpret_cast<void*>(~std::uintptr_t{ 0 }); }
			static void close(void* handle) noexcept { close_handle(handle); }
		};
	}

	// A kernel handle whose failure value is null (mapping, process, thread, pipe end).
	using unique_handle = unique_resource<detail::null_none<void*, detail::close_handle>>;
	// A handle whose failure value is INVALID_HANDLE_VALUE (CreateFile).
	using unique_file = unique_resource<detail::file_traits>;
	// A view of a file mapping.
	using unique_view = unique_resource<detail::null_none<void*, detail::unmap_view>>;
	// A block from VirtualAlloc, released whole.
	using unique_virtual = unique_resource<detail::null_none<void*, detail::free_virtual>>;
	// A text the shell allocated with CoTaskMemAlloc, such as a known folder's path.
	using unique_co_task_text = unique_resource<detail::null_none<wchar_t*, detail::free_co_task>>;
	// A text the system allocated with LocalAlloc, such as an error's message.
	using unique_local_text = unique_resource<detail::null_none<wchar_t*, detail::free_local>>;

	// An open registry key (HKEY).
	using unique_reg_key = unique_resource<detail::null_none<void*, detail::close_reg_key>>;

	// The code pages the plug-in converts with.
	inline constexpr unsigned utf8 = 65001;
	inline constexpr unsigned ansi = 0;  // the active code page, CP_ACP

	// Strict conversions: a byte sequence or a character the code page cannot hold fails the
	// whole text instead of turning into '?' or a look-alike. Only flags that the code page
	// accepts are passed, since Windows rejects the strict flags outright for some of them
	// (UTF-8 takes no best-fit flag, ISO-2022 and GB18030 take none).
	std::optional<std::wstring> widen(std::string_view text, unsigned code_page);
	std::optional<std::string> narrow(std::wstring_view text, unsigned code_page);

	// UTF-8 of a UTF-16 text, with the UTF-8 replacement for what cannot convert, for texts
	// that are shown.
	std::string to_utf8(std::wstring_view text);

	// A UTF-8 text in the active code page, for one shown through an A function: a character the
	// code page cannot hold, and an invalid byte, become '?'.
	std::string utf8_to_ansi(std::string_view text);

	// The thread's last error, read right after a call that failed: whatever runs later (a handle
	// given back, a log line written) may change it.
	using error_code = std::uint32_t;

	// What a call that can fail gives: its value, or, when it failed, the error it left.
	template <class T> struct result
	{
		std::optional<T> value;
		error_code error = 0;

		explicit operator bool() const noexcept { return value.has_value(); }
	};

	// "<call> failed with code: 0x00000005 (Access is denied.)": the code, then the system's text
	// for it in UTF-8, left out when the system has none.
	std::string failed_with_code(std::string_view call, error_code error);

	// The full path of a loaded module (null: the process's executable), however long.
	std::optional<std::wstring> module_file_name(void* module);

	// The handle of a module of the process, found by its name or path, or null.
	void* module_handle(const std::wstring& name);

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

	// A file read through its own handle, seekable, with a small buffer for short reads; long
	// reads go straight into the caller's memory. The C runtime's stream behind std::ifstream
	// asks the system more on every open than the one CreateFileW.
	class file_reader : public std::streambuf
	{
	public:
		explicit file_reader(std::wstring_view path);
		// The stream's pointers lead into the reader's own buffer.
		file_reader(const file_reader&) = delete;
		file_reader& operator=(const file_reader&) = delete;

		[[nodiscard]] bool is_open() const noexcept { return static_cast<bool>(_file); }

	protected:
		int_type underflow() override;
		std::streamsize xsgetn(char_type* out, std::streamsize count) override;
		pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
		pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

	private:
		// What one ReadFile gives, up to `count` bytes; 0 at the end of the file or on a failure.
		std::size_t read_some(char_type* out, std::size_t count) noexcept;

		unique_file _file;
		std::int64_t _file_position = 0;  // where the handle reads next
		char_type _buffer[512];
	};

	// The stretch of memory around an address in which the system's answer is the same.
	struct memory_region
	{
		std::uint64_t base = 0;
		std::uint64_t size = 0;
		bool free = false;        // neither reserved nor committed
		bool executable = false;  // committed, with an execute protection and no guard
	};

	// The region of this process that holds an address, or why the system cannot tell.
	result<memory_region> query_memory(std::uint64_t address);

	// The granularity at which the system places the start of a reserved block (64 KiB).
	std::uint64_t allocation_granularity();

	// Reserves and commits `size` bytes at exactly `address`, readable, writable and executable.
	result<unique_virtual> allocate_code(std::uint64_t address, std::uint64_t size);

	// Makes code writable and executable for a patch; the old protection comes back on
	// restore() or at the latest in the destructor. False when it could not be lifted.
	class unprotect
	{
	public:
		unprotect(void* code, std::size_t count) noexcept;
		unprotect(const unprotect&) = delete;
		unprotect& operator=(const unprotect&) = delete;
		~unprotect() { restore(); }

		explicit operator bool() const noexcept { return _lifted; }
		// Whether the old protection is back; a caller that must know checks it here.
		bool restore() noexcept;
		// Why the protection could not be lifted, or, after a failed restore(), put back.
		[[nodiscard]] error_code error() const noexcept { return _error; }

	private:
		void* _code;
		std::size_t _count;
		unsigned long _previous = 0;
		error_code _error = 0;
		bool _lifted = false;
	};
}
