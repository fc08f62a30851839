# The project's commands (see README.md). Every step stops at the first error.
SHELL := bash
.SHELLFLAGS := -euo pipefail -c
JOBS ?= $(shell nproc)
export JOBS

.PHONY: deps build test bench wasm-check page-check fuzz demo

deps:
	scripts/install-deps

# The wasm modules first, then the page (which carries them), then the native programs.
# The benchmark switch is set each time, so a `make bench` never changes what `make build` builds.
build: deps
	scripts/build-wasm
	scripts/build-page
	cmake -S . -B build -G Ninja -DKAVRIN_BENCH=OFF
	cmake --build build -j $(JOBS)

test: build
	ctest --test-dir build --output-on-failure --no-tests=error -j $(JOBS)
	scripts/wasm-check
	scripts/page-check
	scripts/fuzz

bench: deps
	cmake -S . -B build -G Ninja -DKAVRIN_BENCH=ON
	cmake --build build -j $(JOBS)
	shopt -s nullglob; programs=(build/bin/*_bench); \
	if [[ $${#programs[@]} -eq 0 ]]; then echo "bench: no benchmark programs yet"; fi; \
	for program in "$${programs[@]}"; do echo "== $$program"; "$$program"; done

wasm-check: deps
	scripts/wasm-check

page-check: deps
	scripts/page-check

# Longer fuzzing: make fuzz SECONDS=600
SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(SECONDS)

# Compares the sample quote with the sample order; exit statuses 0 (same), 1 (changed) and
# 2 (review) are outcomes, anything else fails the target.
# The sample deliveries with PDF sheets, scans and one STEP model pair (a plate whose bore grows)
# go to out/demo-deliveries; examples/ keeps the drawings and tables alone.
demo: build
	scripts/make-examples
	rm -rf out/demo out/demo-deliveries out/step-fixtures && mkdir -p out
	scripts/make-examples --sheets out/demo-deliveries
	build/bin/kavrin-sample-sheets out/demo-deliveries deliveries
	build/test-bin/make-step-fixtures out/step-fixtures
	cp out/step-fixtures/plate.step out/demo-deliveries/quote/base-plate.step
	cp out/step-fixtures/plate-bore10.step out/demo-deliveries/order/base-plate.step
	@status=0; build/bin/kavrin compare out/demo-deliveries/quote out/demo-deliveries/order \
	  --output out/demo --formats json,pdf,xlsx,csv \
	  || status=$$?; \
	if (( status > 2 )); then echo "demo: kavrin failed with exit status $$status" >&2; exit 1; fi; \
	outcomes=(same changed review); \
	echo "demo: out/demo-deliveries/quote against .../order: $${outcomes[status]} (exit status $$status)"; \
	echo "demo: result in out/demo/result.json, report in out/demo/report.pdf, run record in out/demo/run.json"
