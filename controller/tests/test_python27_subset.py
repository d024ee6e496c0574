"""The controller tools run on the controller's Python 2.7 as well: they keep to the subset that
both versions run (no f-strings, annotations or keyword-only arguments)."""
import ast
import os

import pytest

from conftest import CONTROLLER

TOOLS = sorted(n for n in os.listdir(CONTROLLER) if n.endswith(".py"))


@pytest.mark.parametrize("name", TOOLS)
def test_tool_keeps_to_the_python27_subset(name):
    with open(os.path.join(CONTROLLER, name)) as f:
        source = f.read()
    assert "Python 2.7" in source.split('"""')[1], "header must say which Python versions it runs on"
    for node in ast.walk(ast.parse(source)):
        assert not isinstance(node, (ast.JoinedStr, ast.AnnAssign, ast.Nonlocal, ast.AsyncFunctionDef,
                                     ast.Await, ast.NamedExpr, ast.YieldFrom)), (name, node.lineno)
        if isinstance(node, ast.arguments):
            assert not node.kwonlyargs and not node.posonlyargs, (name, "keyword-only arguments")
            assert all(a.annotation is None for a in node.args), (name, "annotation")
        if isinstance(node, ast.FunctionDef):
            assert node.returns is None, (name, node.lineno)
        if isinstance(node, ast.Call):
            assert not any(isinstance(a, ast.Starred) for a in node.args[:-1]), (name, node.lineno)
