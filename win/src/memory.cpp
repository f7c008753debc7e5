#include "win/memory.h"

#include <windows.h>

namespace win
{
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

	std::optional<error_code> flush_instruction_cache(const void* code, std::size_t count) noexcept
	{
		if (::FlushInstructionCache(::GetCurrentProcess(), code, count))
			return std::nullopt;
		return ::GetLastError();
	}
}
