#pragma once
// A visitor made of lambdas, one per alternative.

namespace kavrin_inspect {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace kavrin_inspect
