#pragma once
// A small block of executable memory within reach of the game's code, holding 14-byte jump
// stubs, so that a 5-byte relative call in the game can lead anywhere in the address space.

#include "win/error.h"
#include "win/handles.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace SFSE
{
	class Trampoline
	{
	public:
		explicit Trampoline(std::string_view name) : name(name) { }
		Trampoline(const Trampoline&) = delete;
		Trampoline& operator=(const Trampoline&) = delete;
		~Trampoline() { reset(); }

		// Fills the block with 0xCC and uses it; a previous block of the trampoline's own is
		// freed. This block stays its giver's (the host's).
		void assign_memory(void* block, std::size_t capacity);
		// The same for a block the trampoline owns from now on.
		void assign_memory(win::unique_virtual block, std::size_t capacity);

		// Reserves an own block of `size` bytes near the game's code and assigns it; fatal
		// when none can be had.
		void create(std::uint64_t size, const void* module = nullptr);

		// Free memory within +-2 GiB of `address`, the lowest that fits, or none.
		[[nodiscard]] static win::unique_virtual do_create(std::uint64_t size, std::uint64_t address);

		// The next `size` bytes of the block; fatal when fewer remain.
		[[nodiscard]] std::byte* do_allocate(std::uint64_t size);

		// Makes the instruction at `source` an `opcode` with a 32-bit displacement that leads
		// to the destination's stub. False when the site stays as it was, which the log has said.
		bool write_5branch(std::uint64_t source, std::uint64_t destination, std::uint8_t opcode);

		void log_stats() const;
		void reset();

		[[nodiscard]] const std::byte* block_start() const noexcept { return block; }
		[[nodiscard]] std::uint64_t capacity_bytes() const noexcept { return capacity; }
		[[nodiscard]] std::uint64_t used_bytes() const noexcept { return used; }

	private:
		std::map<std::uint64_t, std::byte*> branch_stubs;
		// Stubs of the other branch kinds: nothing writes one yet, and reset empties it too.
		std::map<std::uint64_t, std::byte*> extra_stubs;
		std::string name;
		win::unique_virtual owned;
		std::byte* block = nullptr;
		std::uint64_t capacity = 0;
		std::uint64_t used = 0;
	};

	// The process-wide trampoline, "Default Trampoline", created empty on first use.
	Trampoline& default_trampoline();

	namespace detail
	{
		// What went wrong in a code write, step by step, with the system's error for each step.
		struct patch_result
		{
			// The protection could not be lifted: nothing was written.
			std::optional<win::error_code> unprotect_failed;
			// The other threads could not be kept out of bytes that span two words: nothing was
			// written. thread_inside when one stayed inside them.
			std::optional<win::error_code> hold_failed;
			const char* hold_failed_call = "";  // the system call that failed, unless thread_inside
			// Written, but the processor may still run the old bytes.
			std::optional<win::error_code> flush_failed;
			// Written, but the old protection did not come back.
			std::optional<win::error_code> restore_failed;
		};

		// ERROR_BUSY, as the system numbers it.
		inline constexpr win::error_code thread_inside = 0xAA;

		// Whether the bytes lie within one aligned 8-byte word, which one store changes at once.
		[[nodiscard]] constexpr bool in_one_word(std::uint64_t address, std::size_t count) noexcept
		{
			return address % 8 + count <= 8;
		}

		// Lifts the code's protection, writes the bytes (within one word in one atomic store,
		// else with the process's other threads held outside them), flushes the instruction cache over them
		// and puts the protection back; reports nothing itself.
		[[nodiscard]] patch_result patch_code(std::uint64_t address, const std::uint8_t* bytes, std::size_t count);
	}
}
