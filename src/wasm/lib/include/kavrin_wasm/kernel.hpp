#pragma once
// The geometry kernel of the page, reached through the host: every operation is one request to
// the page's kernel bridge, decoded and checked by the kernel client.

#include <string>
#include <string_view>

#include "kavrin_solid/kernel/wire.hpp"
#include "kavrin_wasm/host.hpp"

namespace kavrin_wasm {

class HostKernel final : public kavrin_solid::kernel::wire::Client {
 public:
  explicit HostKernel(Host& host) : host_(host) {}

  // The probe ["ready"]: a kernel is there only when it answers {"ok": true}.
  bool ready();

 protected:
  kavrin_solid::kernel::Result<std::string> exchange(std::string_view request,
                                                      std::string_view payload) override;

 private:
  Host& host_;
};

}  // namespace kavrin_wasm
