-- Neovim's own LSP client against vibdesc lsp: run headless as
--   VIBDESC=... VIBDESC_FILE=... nvim --headless -u NONE -i NONE -n -c 'luafile neovim_test.lua'
-- It opens VIBDESC_FILE (a file with known mistakes), waits for the diagnostics and compares them
-- with `vibdesc lint --format json` of the same file, then asks for hover, completion, a code
-- action and formatting, and checks each answer. Exits 0 when all hold, 1 otherwise.
local vibdesc = assert(os.getenv("VIBDESC"), "VIBDESC is not set")
local file = assert(os.getenv("VIBDESC_FILE"), "VIBDESC_FILE is not set")
local failures = {}

local function check(condition, message)
  if not condition then
    table.insert(failures, message)
  end
  return condition
end

local function finish()
  if #failures == 0 then
    io.stdout:write("neovim: every answer of vibdesc lsp holds\n")
    vim.cmd("qall!")
  else
    io.stderr:write("neovim: " .. table.concat(failures, "\nneovim: ") .. "\n")
    vim.cmd("cquit 1")
  end
end

local ok, err = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = "vibdesc",
    cmd = { vibdesc, "lsp" },
    root_dir = vim.fn.fnamemodify(file, ":h"),
  })
  assert(client_id, "the client did not start")
  vim.lsp.buf_attach_client(buf, client_id)

  -- Diagnostics, as lint gives them for the file on disk.
  local expected = vim.fn.json_decode(vim.fn.system({ vibdesc, "lint", "--format", "json", file }))
  local arrived = vim.wait(20000, function()
    return #vim.diagnostic.get(buf) == #expected
  end, 20)
  check(arrived, "diagnostics: " .. #vim.diagnostic.get(buf) .. " arrived, lint gives " .. #expected)
  local got = vim.diagnostic.get(buf)
  table.sort(got, function(a, b)
    return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
  end)
  for i, e in ipairs(expected) do
    local d = got[i] or {}
    local where = e.check .. " at " .. e.line .. ":" .. e.column
    check(d.lnum == e.line - 1 and d.col == e.column - 1, where .. ": placed at " .. tostring(d.lnum) .. ":" .. tostring(d.col))
    local severity = e.severity == "error" and vim.diagnostic.severity.ERROR or vim.diagnostic.severity.WARN
    check(d.severity == severity, where .. ": severity " .. tostring(d.severity))
    check(d.code == e.check, where .. ": code " .. tostring(d.code))
    check(d.message == e.message, where .. ": message " .. tostring(d.message))
  end

  local function request(method, params)
    params.textDocument = { uri = vim.uri_from_bufnr(buf) }
    local answers = vim.lsp.buf_request_sync(buf, method, params, 10000) or {}
    local answer = answers[client_id] or {}
    check(answer.err == nil, method .. ": " .. vim.inspect(answer.err))
    return answer.result
  end

  -- Hover on the attribute name SAMPLE_RATE_MAX (line 3, from its 'S').
  local line3 = vim.api.nvim_buf_get_lines(buf, 2, 3, false)[1]
  local at = line3:find("SAMPLE_RATE_MAX", 1, true) - 1
  local hover = request("textDocument/hover", { position = { line = 2, character = at + 2 } })
  check(hover and hover.contents and hover.contents.value:find("The highest sample rate", 1, true),
    "hover: " .. vim.inspect(hover))

  -- Completion of section names on the blank line inside the vibrator.
  local items = request("textDocument/completion", { position = { line = 5, character = 0 } }) or {}
  local labels = {}
  for _, item in ipairs(items.items or items) do
    table.insert(labels, item.label)
  end
  check(table.concat(labels, ",") == "LRA,BOUNDARY,AWAVE", "completion: " .. table.concat(labels, ","))

  -- The code action for WEAK_VIBRATOR="True", applied to the buffer.
  local flag = line3:find('"True"', 1, true)
  local lsp_diagnostics = {}
  for _, d in ipairs(got) do
    table.insert(lsp_diagnostics, d.user_data and d.user_data.lsp or {})
  end
  local actions = request("textDocument/codeAction", {
    range = { start = { line = 2, character = flag }, ["end"] = { line = 2, character = flag } },
    context = { diagnostics = lsp_diagnostics },
  }) or {}
  local fix
  for _, action in ipairs(actions) do
    if action.title == 'Change "True" to "true"' then
      fix = action
    end
  end
  if check(fix ~= nil, "code action: " .. vim.inspect(actions)) then
    vim.lsp.util.apply_workspace_edit(fix.edit, "utf-16")
    local fixed = vim.api.nvim_buf_get_lines(buf, 2, 3, false)[1]
    check(fixed:find('WEAK_VIBRATOR="true"', 1, true), "code action applied: " .. fixed)
  end

  -- Formatting: the buffer becomes what vibdesc fmt prints for it.
  local text = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), "\n") .. "\n"
  local formatted = vim.fn.system({ vibdesc, "fmt", "-" }, text)
  check(vim.v.shell_error == 0, "vibdesc fmt failed: " .. formatted)
  vim.lsp.buf.formatting_sync(nil, 10000)
  local now = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), "\n") .. "\n"
  check(now == formatted, "formatting gave:\n" .. now .. "\nfmt gives:\n" .. formatted)
end)
check(ok, "the script failed: " .. tostring(err))
finish()
