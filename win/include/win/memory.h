#pragma once
// The process's memory: asking about it, reserving code near an address, and writing code.
// Free of system headers.

#include "win/error.h"
#include "win/handles.h"
#include "win/memory_region.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace win
{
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

	// Makes the processor fetch written code anew; the error, when the system refuses.
	std::optional<error_code> flush_instruction_cache(const void* code, std::size_t count) noexcept;
}
