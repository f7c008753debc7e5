#pragma once
// Typed settings bound to an INI key and section, and the table the parser and the settings
// file share.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace DKUtil::Config::detail
{
	enum class DataType : std::uint32_t
	{
		kBoolean = 0,
		kDouble = 1,
		kInteger = 2,
		kString = 3,
		kError = 4,
	};

	// A fixed table in place of reading enumerator names out of compiler signatures.
	constexpr std::string_view type_name(DataType type) noexcept
	{
		switch (type) {
		case DataType::kBoolean: return "kBoolean";
		case DataType::kDouble: return "kDouble";
		case DataType::kInteger: return "kInteger";
		case DataType::kString: return "kString";
		case DataType::kError: return "kError";
		}
		return "";
	}

	template <class T, DataType Tag> class AData;

	// Only AData sets a type tag, and the tag it sets is its own: a setting's tag names its type.
	class IData
	{
	public:
		virtual ~IData() = default;

		[[nodiscard]] DataType type() const noexcept { return _type; }

	private:
		template <class T, DataType Tag> friend class AData;
		explicit IData(DataType type) noexcept : _type(type) { }

		DataType _type;
	};

	template <class T, DataType Tag> class AData final : public IData
	{
	public:
		static constexpr bool is_numeric = std::is_same_v<T, double> || std::is_same_v<T, std::int64_t>;
		using view_type = std::conditional_t<std::is_same_v<T, std::string>, const T&, T>;

		AData(std::string_view key, std::string_view section) : IData(Tag), _key(key), _section(section) { }

		[[nodiscard]] std::string_view key() const noexcept { return _key; }
		[[nodiscard]] std::string_view section() const noexcept { return _section; }
		[[nodiscard]] view_type value() const noexcept { return _value; }
		[[nodiscard]] bool is_collection() const noexcept { return _is_collection; }
		[[nodiscard]] const std::vector<T>* collection() const noexcept { return _collection.get(); }
		[[nodiscard]] view_type minimum() const noexcept { return _minimum; }
		[[nodiscard]] view_type maximum() const noexcept { return _maximum; }

		// A minimum above the maximum switches clamping off.
		void set_range(T minimum, T maximum)
		{
			_minimum = std::move(minimum);
			_maximum = std::move(maximum);
		}

		void set_value(T value)
		{
			_is_collection = false;
			_value = std::move(value);
			if constexpr (is_numeric)
				clamp();
		}

		// Two or more items; the first becomes the value. Fewer do not make a list: one item is
		// stored as the value, none is refused.
		void set_collection(std::vector<T> items)
		{
			if (items.empty())
				throw std::invalid_argument("empty collection");
			if (items.size() == 1) {
				set_value(std::move(items.front()));
				return;
			}
			_collection = std::make_unique<std::vector<T>>(std::move(items));
			_is_collection = true;
			_value = _collection->front();
			if constexpr (is_numeric)
				clamp();
		}

		// The default is stored as given, unclamped: a registration sets what the program says.
		void reset_to(T value)
		{
			_collection.reset();
			_is_collection = false;
			_value = std::move(value);
		}

		// The other's value or list as it holds them, unclamped: they are already what a reading
		// or a registration made them.
		void take_value_of(const AData& other)
		{
			if (other._is_collection)
				_collection = std::make_unique<std::vector<T>>(*other._collection);
			else
				_collection.reset();
			_is_collection = other._is_collection;
			_value = other.value();
		}

		void clamp() requires is_numeric
		{
			if (_minimum > _maximum)
				return;
			const auto fit = [this](T v) { return std::clamp(v, _minimum, _maximum); };
			if (!_is_collection) {
				_value = fit(_value);
				return;
			}
			for (auto& item : *_collection)
				item = fit(item);
			_value = _collection->front();
		}

	private:
		static T lowest()
		{
			if constexpr (std::is_same_v<T, double>)
				return -std::numeric_limits<double>::infinity();
			else if constexpr (is_numeric)
				return std::numeric_limits<T>::lowest();
			else
				return T{};
		}
		static T highest()
		{
			if constexpr (std::is_same_v<T, double>)
				return std::numeric_limits<double>::infinity();
			else if constexpr (is_numeric)
				return std::numeric_limits<T>::max();
			else
				return T{};
		}

		std::string _key;
		std::string _section;
		bool _is_collection = false;
		// A number or a bool is atomic: the settings may be read again while game threads read
		// them. Lock-free at these sizes, so a read stays one plain load.
		std::conditional_t<std::is_arithmetic_v<T>, std::atomic<T>, T> _value{};
		// Numbers start with the whole range: a range of 0 to 0 would clamp every parsed number to 0.
		T _minimum = lowest();
		T _maximum = highest();
		std::unique_ptr<std::vector<T>> _collection;
	};

	// A map from key to (setting, section) that also remembers the order of registration, which
	// the generated file follows. Keys compare byte for byte.
	class SettingsTable
	{
	public:
		struct Entry
		{
			IData* setting;
			std::string_view section;
		};

		// False, and the table unchanged, when the key is already there: the first one wins.
		bool insert(std::string_view key, IData* setting, std::string_view section)
		{
			if (!_map.try_emplace(key, Entry{ setting, section }).second)
				return false;
			_order.push_back(key);
			return true;
		}

		[[nodiscard]] const Entry* find(std::string_view key) const
		{
			const auto it = _map.find(key);
			return it == _map.end() ? nullptr : &it->second;
		}

		template <class F> void for_each(F&& visit) const
		{
			for (const auto key : _order)
				visit(key, _map.at(key));
		}

		// In registration order.
		[[nodiscard]] const std::vector<std::string_view>& keys() const noexcept { return _order; }
		[[nodiscard]] std::size_t size() const noexcept { return _order.size(); }

	private:
		std::unordered_map<std::string_view, Entry> _map;
		std::vector<std::string_view> _order;
	};

	// The default is not deduced, so a literal such as 5 or "text" fits an Integer or a String.
	template <class T, DataType Tag>
	void register_setting(SettingsTable& table, AData<T, Tag>& setting, std::type_identity_t<T> default_value)
	{
		table.insert(setting.key(), &setting, setting.section());
		setting.reset_to(std::move(default_value));
	}
}

using Boolean = DKUtil::Config::detail::AData<bool, DKUtil::Config::detail::DataType::kBoolean>;
using Double = DKUtil::Config::detail::AData<double, DKUtil::Config::detail::DataType::kDouble>;
using Integer = DKUtil::Config::detail::AData<std::int64_t, DKUtil::Config::detail::DataType::kInteger>;
using String = DKUtil::Config::detail::AData<std::string, DKUtil::Config::detail::DataType::kString>;
using DKUtil::Config::detail::SettingsTable;
