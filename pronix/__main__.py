"""What `python3 -m pronix` runs in pronix's source tree when no module
pronix is installed: Python takes this folder, the C++ library's, for a
package of that name. An installed module, a package of its own, comes
first, and this file is never run."""

import sys

sys.exit(
    f"python3 -m pronix: the module pronix is not installed for {sys.executable}; "
    "here, in pronix's source, pronix/ is the C++ library's folder.\n"
    "Install the module into a virtual environment as README.md says, and run "
    "venv/bin/python -m pronix; or install the Debian package python3-pronix."
)
