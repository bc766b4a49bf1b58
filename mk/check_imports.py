"""Fails when a Python file of the given folders imports a third-party module that no Debian
package of the given lists provides, directly or through their dependencies.

    check_imports.py --packages "python3-pil python3-pytest ..." tests demo \
                     --also bench "cython3 valgrind"

A folder named with --also may use its own packages besides the common ones. A module is the
project's own when a file or folder of its name is in the repository, the interpreter's when it
is in its standard library; every other module must resolve to a file that a listed package, or
one that a listed package depends on, installed. A machine keeps what was installed by hand, so
without this a missing package shows only on a new machine.
"""

import argparse
import ast
import importlib.util
import os
import re
import subprocess
import sys


def imported_modules(path):
    """The top-level names that the file at `path` imports absolutely."""
    with open(path, encoding="utf-8") as source:
        tree = ast.parse(source.read(), path)
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                yield alias.name.partition(".")[0]
        elif isinstance(node, ast.ImportFrom) and node.module and not node.level:
            yield node.module.partition(".")[0]


def python_files(folder):
    for directory, subdirectories, files in os.walk(folder):
        subdirectories[:] = [d for d in subdirectories if d != "__pycache__"]
        for name in sorted(files):
            if name.endswith(".py"):
                yield os.path.join(directory, name)


# An extension module that the build makes, such as the frame's test modules.
BUILT_MODULE = re.compile(r"Python3_add_library\(\s*(\w+)")


def own_names(root):
    """The names the repository's own modules can have: every Python file's stem, every folder's
    name and every extension module its build makes."""
    names = set()
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = [d for d in subdirectories if not d.startswith(".") and d != "build"]
        names.update(subdirectories)
        names.update(name[:-3] for name in files if name.endswith(".py"))
        if "CMakeLists.txt" in files:
            with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as build:
                names.update(BUILT_MODULE.findall(build.read()))
    return names


def installed_packages():
    """{package: names it depends on or provides} for every installed Debian package."""
    listing = subprocess.run(
        ["dpkg-query", "-W", "-f", "${db:Status-Abbrev}\t${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n"],
        capture_output=True, text=True, check=True).stdout
    depends, providers = {}, {}
    for line in listing.splitlines():
        status, package, requirements, provides = line.split("\t")
        if not status.startswith("ii"):
            continue
        # "a (>= 1) | b, c:any" -> a, b, c: any alternative may be the installed one.
        depends[package] = {alternative.split()[0].partition(":")[0]
                            for requirement in requirements.split(",")
                            for alternative in requirement.split("|") if alternative.strip()}
        for name in provides.split(","):
            if name.strip():
                providers.setdefault(name.split()[0], set()).add(package)
    return depends, providers


def closure(packages, depends, providers):
    """The listed packages with everything they pull in."""
    reached, pending = set(), list(packages)
    while pending:
        name = pending.pop()
        for package in {name} | providers.get(name, set()):
            if package in depends and package not in reached:
                reached.add(package)
                pending.extend(depends[package])
    return reached


def owning_package(path):
    found = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
    return found.stdout.partition(":")[0] if found.returncode == 0 else None


def problems(root, folders, depends, providers):
    """(module, folder, what is wrong) for each module no listed package provides."""
    own = own_names(root)
    judged = {}
    for folder, packages in folders:
        allowed = closure(packages, depends, providers)
        for path in python_files(os.path.join(root, folder)):
            for module in imported_modules(path):
                if module in own or module in sys.stdlib_module_names or (module, folder) in judged:
                    continue
                spec = importlib.util.find_spec(module)
                origin = spec.origin if spec and spec.origin not in (None, "built-in", "frozen") else None
                if origin is None and spec and spec.submodule_search_locations:
                    origin = next(iter(spec.submodule_search_locations))
                package = owning_package(origin) if origin else None
                if origin is None:
                    verdict = "is not installed: no package of the Makefile provides it"
                elif package is None:
                    verdict = f"comes from {origin}, which no Debian package installed"
                elif package not in allowed:
                    verdict = f"comes from the Debian package {package}, which the Makefile does not install"
                else:
                    verdict = None
                judged[module, folder] = verdict
                if verdict:
                    yield module, os.path.relpath(path, root), verdict


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.partition("\n\n")[0])
    parser.add_argument("--packages", required=True, help="the Debian packages every folder may use")
    parser.add_argument("--also", nargs=2, action="append", default=[], metavar=("FOLDER", "PACKAGES"),
                        help="a folder that may use further packages")
    parser.add_argument("--root", default=os.getcwd())
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args(argv)
    common = args.packages.split()
    folders = [(folder, common) for folder in args.folders]
    folders += [(folder, common + extra.split()) for folder, extra in args.also]
    depends, providers = installed_packages()
    found = list(problems(args.root, folders, depends, providers))
    for module, path, verdict in found:
        print(f"{path}: module {module} {verdict}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
