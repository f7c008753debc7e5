#pragma once
// A small block of executable memory within reach of the game's code, holding 14-byte jump
// stubs, so that a 5-byte relative call in the game can lead anywhere in the address space.

#include "win/win.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

		// Free memory within +-2 GiB of `address`, the lowest that fits, or null.
		[[nodiscard]] static void* do_create(std::uint64_t size, std::uint64_t address);

		// The next `size` bytes of the block; fatal when fewer remain.
		[[nodiscard]] std::byte* do_allocate(std::uint64_t size);

		// Makes the instruction at `source` an `opcode` with a 32-bit displacement that leads
		// to the destination's stub.
		void write_5branch(std::uint64_t source, std::uint64_t destination, std::uint8_t opcode);

		void log_stats() const;
		void reset();

		[[nodiscard]] const std::byte* block_start() const noexcept { return block; }
		[[nodiscard]] std::uint64_t capacity_bytes() const noexcept { return capacity; }
		[[nodiscard]] std::uint64_t used_bytes() const noexcept { return used; }

	private:
		std::map<std::uint64_t, std::byte*> branch_stubs;
		std::map<std::uint64_t, std::byte*> extra_stubs;
		std::string name;
		win::unique_virtual owned;
		std::byte* block = nullptr;
		std::uint64_t capacity = 0;
		std::uint64_t used = 0;
	};

	// The process-wide trampoline, "Default Trampoline", created empty on first use.
	Trampoline& default_trampoline();

	// The machine-code and address arithmetic behind the trampoline, free of the system.
	namespace detail
	{
		inline constexpr std::size_t stub_size = 14;
		inline constexpr std::size_t site_size = 5;
		inline constexpr std::uint64_t reach = 0x80000000;  // 2 GiB, a rel32's reach either way

		// JMP [rip+0] followed by the absolute destination.
		std::array<std::uint8_t, stub_size> encode_stub(std::uint64_t destination);
		std::array<std::uint8_t, site_size> encode_site(std::uint8_t opcode, std::int32_t displacement);

		// The displacement from the end of a 5-byte instruction at `source` to `target`, or
		// nothing when a rel32 cannot hold it.
		std::optional<std::int32_t> branch_displacement(std::uint64_t source, std::uint64_t target);

		struct SearchBounds
		{
			std::uint64_t min;
			std::uint64_t max;
		};
		SearchBounds search_bounds(std::uint64_t address, std::uint64_t granularity);

		// The region that holds an address, or nothing when the system cannot tell:
		// win::query_memory in the process, made-up address spaces in the tests.
		using QueryMemory = std::function<std::optional<win::memory_region>(std::uint64_t address)>;
		// Tries to reserve bytes at an address and gives the block or null.
		using ReserveAt = std::function<void*(std::uint64_t address, std::uint64_t size)>;

		// Walks the regions upwards from the window's lower bound and reserves at the first
		// granularity-aligned start with room for `size` bytes.
		void* find_free_block(std::uint64_t size, std::uint64_t address, std::uint64_t granularity,
			const QueryMemory& query, const ReserveAt& reserve);

		// Writes the bytes over code with its protection lifted for the write. When the
		// protection cannot be lifted, the code stays as it was and the error is logged.
		void patch_code(std::uint64_t address, const std::uint8_t* bytes, std::size_t count);
	}
}
