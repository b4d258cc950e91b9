# make run   build everything and open the app
# make test  build everything and run every test
.PHONY: run test deps web shell shell-test shell-win-test bench check clean

WEB_SOURCES := $(shell find web/src web/public -type f 2>/dev/null) web/index.html web/vite.config.ts web/package-lock.json web/.env
DESKTOP_SOURCES := $(shell find desktop/src desktop/tools desktop/tests -type f 2>/dev/null) desktop/CMakeLists.txt

deps:
	@scripts/setup.sh

# The desktop client the release shell embeds, and the test build (the same client plus the
# in-page stand-in for the shell and the API origin override) that the end-to-end suites run.
web/dist-desktop/index.html: $(WEB_SOURCES)
	cd web && npm run --silent build
	@touch $@

web/dist-e2e/index.html: $(WEB_SOURCES)
	cd web && npm run --silent build:e2e
	@touch $@

web: deps web/dist-desktop/index.html web/dist-e2e/index.html

desktop/build/fenmor: web/dist-desktop/index.html $(DESKTOP_SOURCES)
	cmake -S desktop -B desktop/build -DCMAKE_BUILD_TYPE=Release -DFENMOR_BUILD_TESTS=OFF >/dev/null
	cmake --build desktop/build -j2

desktop/build-test/fenmor: web/dist-e2e/index.html $(DESKTOP_SOURCES)
	cmake -S desktop -B desktop/build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMOR_AUTOMATION=ON \
	  -DFENMOR_WEB_DIST=$(CURDIR)/web/dist-e2e >/dev/null
	cmake --build desktop/build-test -j2

# The core, the Win32 parts and their units cross-built for Windows; the
# tests run under Wine (scripts/test.sh).
desktop/build-win/fenmor_unit_tests.exe: $(DESKTOP_SOURCES)
	cmake -S desktop -B desktop/build-win -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/desktop/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build desktop/build-win -j2

shell: web desktop/build/fenmor

shell-test: web desktop/build-test/fenmor

shell-win-test: deps desktop/build-win/fenmor_unit_tests.exe

run: shell
	@scripts/run.sh

test: shell shell-test shell-win-test
	@scripts/test.sh

bench: shell
	@bench/run.sh

clean:
	rm -rf desktop/build desktop/build-test desktop/build-win web/dist-desktop web/dist-e2e bench/build
