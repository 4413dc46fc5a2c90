"""The wheel: the Sphinx extension, the MkDocs plugin and the engine program for this platform,
so that extensions = ["snipcut_sphinx"] and plugins: [snipcut] need nothing else installed.
Built by the CMake build (target python_wheel) from the folder it stages, offline."""

from setuptools import setup
from wheel.bdist_wheel import bdist_wheel


class PlatformWheel(bdist_wheel):
    """A wheel for any Python 3 on this platform: it holds a program, and no extension."""

    def finalize_options(self):
        super().finalize_options()
        self.root_is_pure = False

    def get_tag(self):
        return ("py3", "none") + super().get_tag()[2:]


setup(
    name="snipcut",
    version="1.5.0",
    description="The excerpts that a source brackets with two marker comments, for Sphinx "
    "and MkDocs, numbered as in the source",
    license="MIT",
    python_requires=">=3.9",
    packages=["snipcut"],
    py_modules=["snipcut_sphinx"],
    package_data={"snipcut": ["bin/snipcut-excerpts"]},
    entry_points={"mkdocs.plugins": ["snipcut = snipcut.mkdocs_plugin:SnipcutPlugin"]},
    cmdclass={"bdist_wheel": PlatformWheel},
    zip_safe=False,
)
