#include "dsp/core/TypedBaseFilter.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "dsp/core/ConversionUtilities.h"

namespace Vesk
{
namespace
{
template<typename T>
struct TypeCode;
template<>
struct TypeCode<short>
{
  static constexpr int value = 0;
};
template<>
struct TypeCode<int>
{
  static constexpr int value = 1;
};
template<>
struct TypeCode<long long>
{
  static constexpr int value = 2;
};
template<>
struct TypeCode<float>
{
  static constexpr int value = 3;
};
template<>
struct TypeCode<double>
{
  static constexpr int value = 4;
};

std::size_t port_table_size(int nb_ports)
{
  if (nb_ports < 0)
  {
    throw std::length_error("Port count must not be negative");
  }
  return static_cast<std::size_t>(nb_ports);
}

/// Frees a table's storage now, not when the member is destroyed.
template<typename Table>
void release(Table& table)
{
  Table().swap(table);
}

/// Releases the handles from the last port to the first.
template<typename T>
void release_from_last(std::vector<boost::shared_array<T>>& handles)
{
  while (!handles.empty())
  {
    handles.pop_back();
  }
}

/// Moves the history of a buffer that holds the block: the delay samples that end at position
/// last_size, oldest first, go to -delay .. -1. The source lies last_size positions above the
/// destination, so a forward copy (memmove) is right also when the ranges overlap.
template<typename T>
inline void carry_history(T* start, long long last_size, long long delay)
{
  if (last_size <= 0)
  {
    return;
  }
  if (delay == 1)
  {
    start[-1] = start[last_size - 1];
  }
  else if (delay > 1)
  {
    std::memmove(static_cast<void*>(start - delay), start + last_size - delay,
                 static_cast<std::size_t>(delay) * sizeof(T));
  }
}

/// Gives one side nb_ports ports without buffers: new tables first (a negative count throws
/// before anything changes), then the old handles are released from the last port to the first.
template<typename T>
void restart_ports(int nb_ports, std::vector<boost::shared_array<T>>& handles, std::vector<T*>& pointers,
                   std::vector<long long>& capacities, std::vector<long long>& last_sizes)
{
  const std::size_t count = port_table_size(nb_ports);
  std::vector<boost::shared_array<T>> fresh_handles(count);
  std::vector<T*> fresh_pointers(count, nullptr);
  std::vector<long long> fresh_capacities(count, 0);
  std::vector<long long> fresh_last_sizes(count, 0);
  handles.swap(fresh_handles);
  pointers.swap(fresh_pointers);
  capacities.swap(fresh_capacities);
  last_sizes.swap(fresh_last_sizes);
  release_from_last(fresh_handles);
}

/// Gives a port room for size samples after delay samples of history, keeping the history:
/// the delay samples that end at position last_size, oldest first. last_size is the length of
/// the previous block, or 0 once the history already sits at -delay .. -1 (after an empty block),
/// so shorter blocks and empty blocks carry the right samples.
/// Grows the buffer only when size exceeds its capacity; size ≤ 0 allocates nothing.
/// Kept out of line: the usual block is handled by reuse_buffer.
template<typename T>
[[gnu::noinline]] void prepare_buffer(boost::shared_array<T>& handle, T*& pointer, long long& capacity,
                                      long long& last_size, long long size, int delay)
{
  const long long d = delay > 0 ? delay : 0;
  if (capacity < size)
  {
    // size + d elements must fit in the address space; otherwise fail as an allocation does.
    const std::uint64_t max_elements = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(T);
    if (static_cast<std::uint64_t>(size) > max_elements - static_cast<std::uint64_t>(d))
    {
      throw std::bad_alloc();
    }
    boost::shared_array<T> fresh(new T[static_cast<std::size_t>(size + d)]);
    T* start = fresh.get() + d;
    if (d > 0)
    {
      if (capacity != 0)
      {
        const T* old_start = handle.get() + d;
        std::memcpy(start - d, old_start + last_size - d, static_cast<std::size_t>(d) * sizeof(T));
      }
      else
      {
        std::memset(static_cast<void*>(start - d), 0, static_cast<std::size_t>(d) * sizeof(T));
      }
    }
    handle.swap(fresh);
    pointer = start;
    capacity = size;
    // fresh now holds the old array and frees it here, after the history left it.
  }
  else if (capacity > 0)
  {
    pointer = handle.get() + d;
    carry_history(pointer, last_size, d);
  }
  else
  {
    pointer = nullptr;
    return;
  }
  last_size = size > 0 ? size : 0;
}

/// prepare_buffer for the usual block, one that fits the buffer the port already has:
/// inline, without an allocation test. Returns false, changing nothing, when the buffer has
/// to grow or the port has none; prepare_buffer then does the rest.
template<typename T>
inline bool reuse_buffer(const boost::shared_array<T>& handle, T*& pointer, long long capacity, long long& last_size,
                         long long size, int delay)
{
  if (capacity < size || capacity <= 0)
  {
    return false;
  }
  const long long d = delay > 0 ? delay : 0;
  T* start = handle.get() + d;
  pointer = start;
  carry_history(start, last_size, d);
  last_size = size > 0 ? size : 0;
  return true;
}

/// reuse_buffer on the ports first, first + 1, ... of one side, for delays of at most 1, as a
/// loop without calls; stops at the first port whose buffer has to grow or that has none and
/// returns its index (count when every port was done).
template<typename T>
inline int reuse_buffers(const boost::shared_array<T>* buffers, T** pointers, const long long* capacities,
                         long long* last_sizes, int count, long long size, int delay)
{
  const long long kept = size > 0 ? size : 0;
  for (int i = 0; i < count; ++i)
  {
    const long long capacity = capacities[i];
    if (capacity < size || capacity <= 0)
    {
      return i;
    }
    if (delay == 1)
    {
      T* start = buffers[i].get() + 1;
      pointers[i] = start;
      const long long last_size = last_sizes[i];
      if (last_size > 0)
      {
        start[-1] = start[last_size - 1];
      }
    }
    else
    {
      pointers[i] = buffers[i].get();
    }
    last_sizes[i] = kept;
  }
  return count;
}

/// prepare_buffer on the ports first .. count - 1 of one side.
template<typename T>
[[gnu::noinline]] void prepare_buffers(boost::shared_array<T>* buffers, T** pointers, long long* capacities,
                                       long long* last_sizes, int first, int count, long long size, int delay)
{
  for (int i = first; i < count; ++i)
  {
    prepare_buffer(buffers[i], pointers[i], capacities[i], last_sizes[i], size, delay);
  }
}

/// Grows a port's buffer to capacity size ahead of a block, copying the delay samples of
/// history and the last block (positions -delay .. last_size - 1) to the same positions of
/// the new array, so the next prepare_buffer finds exactly what it would have found.
template<typename T>
void reserve_buffer(boost::shared_array<T>& handle, T*& pointer, long long& capacity, long long last_size,
                    long long size, int delay)
{
  if (capacity >= size)
  {
    return;
  }
  const long long d = delay > 0 ? delay : 0;
  const std::uint64_t max_elements = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(T);
  if (static_cast<std::uint64_t>(size) > max_elements - static_cast<std::uint64_t>(d))
  {
    throw std::bad_alloc();
  }
  boost::shared_array<T> fresh(new T[static_cast<std::size_t>(size + d)]);
  T* start = fresh.get() + d;
  if (capacity != 0)
  {
    const long long kept = d + last_size;
    if (kept > 0)
    {
      std::memcpy(static_cast<void*>(start - d), handle.get(), static_cast<std::size_t>(kept) * sizeof(T));
    }
  }
  else if (d > 0)
  {
    std::memset(static_cast<void*>(start - d), 0, static_cast<std::size_t>(d) * sizeof(T));
  }
  handle.swap(fresh);
  pointer = start;
  capacity = size;
}

template<typename From, typename To>
void convert_from(BaseFilter* upstream, int port, To* out, long long size)
{
  const From* in = static_cast<TypedBaseFilter<From>*>(upstream)->get_output_array(port);
  ConversionUtilities<From, To>::convert_array(in, out, size, 0, 1);
}

/// An input port that cannot read its upstream in place: its own buffer is prepared, then the
/// upstream's block is converted into it by the upstream's type code (nothing for an unknown code).
/// Out of line: in-place reading, the usual case, stays a short loop.
template<typename T>
[[gnu::noinline]] void convert_into_own_buffer(boost::shared_array<T>& handle, T*& pointer, long long& capacity,
                                               long long& last_size, long long size, int delay, BaseFilter* upstream,
                                               int port)
{
  if (!reuse_buffer(handle, pointer, capacity, last_size, size, delay))
  {
    prepare_buffer(handle, pointer, capacity, last_size, size, delay);
  }
  T* out = pointer;
  switch (upstream->get_type())
  {
  case 0:
    convert_from<short>(upstream, port, out, size);
    break;
  case 1:
    convert_from<int>(upstream, port, out, size);
    break;
  case 2:
    convert_from<long long>(upstream, port, out, size);
    break;
  case 3:
    convert_from<float>(upstream, port, out, size);
    break;
  case 4:
    convert_from<double>(upstream, port, out, size);
    break;
  default:
    break;
  }
}
} // namespace

template<typename T>
TypedBaseFilter<T>::TypedBaseFilter(int nb_input_ports, int nb_output_ports)
  : BaseFilter(nb_input_ports, nb_output_ports)
  , converted_input_buffers(port_table_size(nb_input_ports))
  , converted_inputs(port_table_size(nb_input_ports), nullptr)
  , converted_input_capacities(port_table_size(nb_input_ports), 0)
  , output_buffers(port_table_size(nb_output_ports))
  , outputs(port_table_size(nb_output_ports), nullptr)
  , output_capacities(port_table_size(nb_output_ports), 0)
  , converted_input_last_sizes(port_table_size(nb_input_ports), 0)
  , output_last_sizes(port_table_size(nb_output_ports), 0)
{
}

template<typename T>
TypedBaseFilter<T>::~TypedBaseFilter()
{
  // Every table in reverse declaration order, the handles of each from the last port to the
  // first; the base's connection table goes after them.
  release(output_last_sizes);
  release(converted_input_last_sizes);
  release(output_capacities);
  release(outputs);
  release_from_last(output_buffers);
  release(output_buffers);
  release(converted_input_capacities);
  release(converted_inputs);
  release_from_last(converted_input_buffers);
  release(converted_input_buffers);
}

template<typename T>
void TypedBaseFilter<T>::set_nb_input_ports(int nb_ports)
{
  BaseFilter::set_nb_input_ports(nb_ports);
  restart_ports(nb_ports, converted_input_buffers, converted_inputs, converted_input_capacities,
                converted_input_last_sizes);
}

template<typename T>
void TypedBaseFilter<T>::set_nb_output_ports(int nb_ports)
{
  BaseFilter::set_nb_output_ports(nb_ports);
  restart_ports(nb_ports, output_buffers, outputs, output_capacities, output_last_sizes);
}

template<typename T>
int TypedBaseFilter<T>::get_type() const
{
  return TypeCode<T>::value;
}

template<typename T>
T* TypedBaseFilter<T>::get_output_array(int port) const
{
  return outputs[port];
}

template<typename T>
void TypedBaseFilter<T>::reserve(long long size)
{
  for (int i = 0; i < nb_output_ports; ++i)
  {
    reserve_buffer(output_buffers[i], outputs[i], output_capacities[i], output_last_sizes[i], size, output_delay);
  }
  for (int i = 0; i < nb_input_ports; ++i)
  {
    // A port gets room when it has its own buffer or its upstream makes it need one.
    BaseFilter* upstream = connections[i].second;
    const bool needs_own_buffer =
        upstream != nullptr && (upstream->get_output_delay() < input_delay || upstream->get_type() != get_type());
    if (converted_input_capacities[i] > 0 || needs_own_buffer)
    {
      // A pointer into the upstream's buffer stays; it is set anew at every block anyway.
      const T* own_start =
          converted_input_buffers[i] ? converted_input_buffers[i].get() + (input_delay > 0 ? input_delay : 0) : nullptr;
      const bool reads_own_buffer = converted_inputs[i] == nullptr || converted_inputs[i] == own_start;
      T* own = converted_inputs[i];
      reserve_buffer(converted_input_buffers[i], own, converted_input_capacities[i], converted_input_last_sizes[i],
                     size, input_delay);
      if (reads_own_buffer)
      {
        converted_inputs[i] = own;
      }
    }
  }
}

template<typename T>
void TypedBaseFilter<T>::process_impl(long long /*size*/)
{
}

template<typename T>
void TypedBaseFilter<T>::prepare_process(long long size)
{
  convert_inputs(size);
}

template<typename T>
void TypedBaseFilter<T>::convert_inputs(long long size)
{
  for (int i = 0; i < nb_input_ports; ++i)
  {
    // The connection is read again after the type calls: fewer values live across them.
    if (connections[i].second->get_output_delay() >= input_delay && connections[i].second->get_type() == get_type())
    {
      converted_inputs[i] =
          static_cast<TypedBaseFilter<T>*>(connections[i].second)->get_output_array(connections[i].first);
    }
    else
    {
      convert_into_own_buffer(converted_input_buffers[i], converted_inputs[i], converted_input_capacities[i],
                              converted_input_last_sizes[i], size, input_delay, connections[i].second,
                              connections[i].first);
    }
  }
}

template<typename T>
void TypedBaseFilter<T>::prepare_outputs(long long size)
{
  const int count = nb_output_ports;
  const int delay = output_delay;
  boost::shared_array<T>* const buffers = output_buffers.data();
  T** const pointers = outputs.data();
  long long* const capacities = output_capacities.data();
  long long* const last_sizes = output_last_sizes.data();
  int first = 0;
  if (delay <= 1)
  {
    first = reuse_buffers(buffers, pointers, capacities, last_sizes, count, size, delay);
    if (first == count)
    {
      return;
    }
  }
  prepare_buffers(buffers, pointers, capacities, last_sizes, first, count, size, delay);
}

template class TypedBaseFilter<short>;
template class TypedBaseFilter<int>;
template class TypedBaseFilter<long long>;
template class TypedBaseFilter<float>;
template class TypedBaseFilter<double>;
} // namespace Vesk
