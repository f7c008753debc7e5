#pragma once
// Owning types for the system's handles, views, blocks and the texts it allocates. Free of
// system headers, so platform-free headers may hold them.

#include <cstdint>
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

		// For a call that hands its resource out through a pointer: whatever was held is given
		// back first, and what the call writes is owned from then on.
		[[nodiscard]] value_type* put() noexcept
		{
			reset();
			return &_value;
		}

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
}
