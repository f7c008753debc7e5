#pragma once
// The machine code and address arithmetic behind the trampoline, free of the system and of any
// trampoline's state.

#include "win/memory_region.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace SFSE::detail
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

	// A function, or a callable object, borrowed for one call that asks it things: the system in
	// the process, a made-up address space in the tests. It owns nothing, so it is only ever a
	// parameter.
	template <class Signature> class callback_ref;

	// A callable object, as opposed to a function or a callback_ref itself.
	template <class F, class Ref>
	concept callable_object
		= !std::is_function_v<std::remove_reference_t<F>> && !std::is_same_v<std::remove_cvref_t<F>, Ref>;

	template <class R, class... Args> class callback_ref<R(Args...)>
	{
	public:
		callback_ref(R (*function)(Args...)) noexcept
			: _function(function),
			  _call([](const callback_ref& self, Args... args) -> R { return self._function(args...); })
		{ }
		template <callable_object<callback_ref> F>
		callback_ref(F&& object) noexcept
			: _object(const_cast<void*>(static_cast<const void*>(&object))),
			  _call([](const callback_ref& self, Args... args) -> R {
				  return (*static_cast<std::remove_reference_t<F>*>(self._object))(args...);
			  })
		{ }

		R operator()(Args... args) const { return _call(*this, args...); }

	private:
		union
		{
			void* _object;
			R (*_function)(Args...);
		};
		R (*_call)(const callback_ref&, Args...);
	};

	// The region that holds an address, or nothing when the system cannot tell.
	using QueryMemory = callback_ref<std::optional<win::memory_region>(std::uint64_t address)>;
	// Tries to reserve bytes at an address and gives the block or null.
	using ReserveAt = callback_ref<void*(std::uint64_t address, std::uint64_t size)>;

	// Walks the regions upwards from the window's lower bound and reserves at the first
	// granularity-aligned start with room for `size` bytes.
	void* find_free_block(std::uint64_t size, std::uint64_t address, std::uint64_t granularity,
		const QueryMemory& query, const ReserveAt& reserve);
}
