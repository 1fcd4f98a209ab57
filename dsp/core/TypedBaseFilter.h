#ifndef VESK_DSP_CORE_TYPEDBASEFILTER_H
#define VESK_DSP_CORE_TYPEDBASEFILTER_H

#include <vector>

#include <boost/shared_array.hpp>

#include "dsp/core/BaseFilter.h"

namespace Vesk
{
/// Filter whose ports carry samples of type T (short, int, long long, float, double).
/// Every output port owns a buffer with output_delay samples of history before sample 0.
/// Every input port points at its current block in type T: straight into the upstream's output
/// buffer when the upstream has type T and keeps at least input_delay samples of history, or
/// into a buffer of its own holding a converted copy and input_delay samples of history.
/// Buffers only grow, so a constant block length allocates nothing after the first block.
///
/// A derived filter overrides process_impl(size); there, for each port p,
/// converted_inputs[p][-input_delay .. size - 1] may be read and
/// outputs[p][0 .. size - 1] must be written; outputs[p][-output_delay .. -1] holds the last
/// output_delay samples the port produced (zeros before the first block).
template<typename T>
class TypedBaseFilter : public BaseFilter
{
protected:
  /// Per input port: the port's own buffer, when it has one.
  std::vector<boost::shared_array<T>> converted_input_buffers;
  /// Per input port: sample 0 of the current input block.
  std::vector<T*> converted_inputs;
  /// Per input port: block length the own buffer was allocated for; 0 without a buffer.
  std::vector<long long> converted_input_capacities;
  /// Per output port: the port's buffer.
  std::vector<boost::shared_array<T>> output_buffers;
  /// Per output port: sample 0 of the current output block.
  std::vector<T*> outputs;
  /// Per output port: block length the buffer was allocated for; 0 without a buffer.
  std::vector<long long> output_capacities;

public:
  typedef T DataType;

  /// Creates the node with the given port counts; no sample buffer is allocated yet.
  /// A negative count throws std::length_error.
  TypedBaseFilter(int nb_input_ports, int nb_output_ports);
  /// Frees the port tables in reverse declaration order, each handle table from the last port to
  /// the first (which frees the buffers); connected filters are not touched.
  ~TypedBaseFilter() override;

  /// Sets the input port count; every input port starts again without a buffer.
  void set_nb_input_ports(int nb_ports) override;
  /// Sets the output port count; every output port starts again without a buffer (zero history).
  void set_nb_output_ports(int nb_ports) override;
  /// Sample-type code of T: short 0, int 1, long long 2, float 3, double 4.
  int get_type() const override;

  /// Sample 0 of the last prepared block of output port port; null before the first block.
  /// The port index is not checked.
  T* get_output_array(int port) const;

  /// Grows every output buffer, and every input port's own buffer (existing, or needed because
  /// the connected upstream has another type or less history than input_delay), to hold blocks of
  /// up to size samples, keeping the last block and the carried history where the next block
  /// expects them; allocates nothing when the capacity already suffices (or size <= 0), so
  /// later blocks of any length up to size allocate nothing. On std::bad_alloc the port being
  /// grown keeps its buffer.
  void reserve(long long size);

protected:
  /// Computes nothing.
  void process_impl(long long size) override;
  /// convert_inputs(size).
  void prepare_process(long long size) override;
  /// Sizes every output buffer for size samples and carries output_delay samples of history.
  void prepare_outputs(long long size) override;

  /// Points every input port at its current block of size samples, reading in place or
  /// converting into the port's own buffer.
  void convert_inputs(long long size);

private:
  /// Per input port: length of the own buffer's last block; 0 once its samples moved into the history.
  std::vector<long long> converted_input_last_sizes;
  /// Per output port: length of the last block; 0 once its samples moved into the history.
  std::vector<long long> output_last_sizes;
};
} // namespace Vesk

#endif
