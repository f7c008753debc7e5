#pragma once
// The system's tick count as one load from the page the kernel shares with every process
// (KUSER_SHARED_DATA, at the same address in every x64 Windows process, and under Wine too).
// GetTickCount reads the same field, behind a call; QueryPerformanceCounter costs a system call
// under Wine, and rdtsc traps in some virtual machines.

#include <cstdint>

namespace win
{
	namespace detail
	{
		inline constexpr std::uintptr_t shared_user_data = 0x7FFE0000;
		inline constexpr std::uintptr_t tick_count_multiplier_at = shared_user_data + 0x004;
		inline constexpr std::uintptr_t tick_count_at = shared_user_data + 0x320;  // its low 32 bits
	}

	// Counts timer ticks (64 a second on Windows, 1000 under Wine, which brings the count up to
	// date only every 16 ms or so) and wraps after 2^32 of them.
	inline std::uint32_t ticks() noexcept
	{
		return *reinterpret_cast<const volatile std::uint32_t*>(detail::tick_count_at);
	}

	// Ticks that last at least the given milliseconds: a tick lasts multiplier / 2^24 of them.
	inline std::uint32_t ticks_in(std::uint32_t milliseconds) noexcept
	{
		const std::uint64_t multiplier
			= *reinterpret_cast<const volatile std::uint32_t*>(detail::tick_count_multiplier_at);
		if (multiplier == 0)
			return milliseconds;
		return static_cast<std::uint32_t>(((std::uint64_t{ milliseconds } << 24) + multiplier - 1) / multiplier);
	}
}
