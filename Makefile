# make run   build everything and open the app
# make test  build everything and run every test
.PHONY: run test deps web web-browser shell shell-test shell-win-test bench check clean FORCE

WEB_SOURCES := $(shell find web/src web/public -type f 2>/dev/null) web/index.html web/vite.config.ts web/package-lock.json web/.env
DESKTOP_SOURCES := $(shell find desktop/src desktop/tools desktop/tests -type f 2>/dev/null) desktop/CMakeLists.txt

deps:
	@scripts/setup.sh

# The service's port (PORT, default 8787) is where the desktop client is built to find it. The stamp
# changes only when the address does, so a new PORT rebuilds the client and nothing else does.
API_ORIGIN := http://127.0.0.1:$(or $(PORT),8787)
web/.api-origin: FORCE
	@if [ "$$(cat $@ 2>/dev/null)" != '$(API_ORIGIN)' ]; then echo '$(API_ORIGIN)' > $@; fi
FORCE:

# The desktop client the release shell embeds.
web/dist-desktop/index.html: $(WEB_SOURCES) web/.api-origin
	cd web && VITE_API_ORIGIN=$(API_ORIGIN) npm run --silent build
	@touch $@

# The browser build: served by the local service from its own address, whatever the port.
web/dist-web/index.html: $(WEB_SOURCES)
	cd web && npm run --silent build:web
	@touch $@

# The test build (the desktop client plus the in-page stand-in for the shell and the API origin
# override) that the end-to-end suites run.
web/dist-e2e/index.html: $(WEB_SOURCES)
	cd web && npm run --silent build:e2e
	@touch $@

web: deps web/dist-desktop/index.html web/dist-e2e/index.html

web-browser: deps web/dist-web/index.html

desktop/build/fenmor: web/dist-desktop/index.html $(DESKTOP_SOURCES)
	scripts/cmake-configure.sh desktop/build -DCMAKE_BUILD_TYPE=Release -DFENMOR_BUILD_TESTS=OFF
	cmake --build desktop/build -j2

desktop/build-test/fenmor: web/dist-e2e/index.html $(DESKTOP_SOURCES)
	scripts/cmake-configure.sh desktop/build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMOR_AUTOMATION=ON \
	  -DFENMOR_WEB_DIST=$(CURDIR)/web/dist-e2e
	cmake --build desktop/build-test -j2

# The core, the Win32 parts and their units cross-built for Windows; the
# tests run under Wine (scripts/test.sh).
desktop/build-win/fenmor_unit_tests.exe: $(DESKTOP_SOURCES)
	scripts/cmake-configure.sh desktop/build-win -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/desktop/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build desktop/build-win -j2

shell: web desktop/build/fenmor

shell-test: web desktop/build-test/fenmor

shell-win-test: deps desktop/build-win/fenmor_unit_tests.exe

# Without a display only the browser build is needed: the shell is not built.
HEADLESS := $(if $(or $(DISPLAY),$(WAYLAND_DISPLAY)),,yes)

run: $(if $(HEADLESS),web-browser,shell)
	@scripts/run.sh

test: shell shell-test shell-win-test web-browser
	@scripts/test.sh

bench: shell
	@bench/run.sh

clean:
	rm -rf desktop/build desktop/build-test desktop/build-win web/dist-desktop web/dist-e2e web/dist-web web/.api-origin bench/build
