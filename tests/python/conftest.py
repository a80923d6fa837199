"""Where the tests find the module and the program: GAUSS_PYTHON_PACKAGE, the folder that holds
the built package (gauss/), and GAUSS_PROGRAM, the built program. Without the first, the
installed module is tested."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
if os.environ.get("GAUSS_PYTHON_PACKAGE"):
    sys.path.insert(0, os.environ["GAUSS_PYTHON_PACKAGE"])
