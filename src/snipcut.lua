-- snipcut.lua: a Pandoc filter that fills code blocks with excerpts cut by snipcut.
--
--   ```{.c snipcut="SOURCE START END"}
--   ```
--
-- A word that holds white space is quoted ('my dir/a.c') or escaped (my\\ dir/a.c). A relative
-- SOURCE is found from the directory of the Markdown file that holds the block (from the
-- working directory for standard input), as its links and images are. Each excerpt becomes
-- one block, numbered from the source's line of its first line (numberLines and startFrom);
-- the block's other classes and attributes stay, and a startFrom of its own wins.
--
-- Attributes beside snipcut: dedent (strip the white space common to the excerpt's lines),
-- strict (an excerpt without its end marker is an error, not a warning), numbers="false".
-- Metadata sets the defaults: snipcut-program, snipcut-dedent, snipcut-strict,
-- snipcut-numbers.
--
-- snipcut runs through sh, which only starts it in a temporary directory: every word is an
-- argument of its own, so nothing in one is read as shell syntax.

local settings = { program = 'snipcut', dedent = false, strict = false, numbers = true }
local blocks = 0
local places = nil -- FILE:LINE of each snipcut block, in document order

local function flag(value, default)
  if value == nil then
    return default
  end
  if type(value) == 'boolean' then
    return value
  end
  value = pandoc.utils.stringify(value)
  return value ~= 'false' and value ~= 'no' and value ~= '0'
end

local function read(path)
  local file = io.open(path, 'rb')
  if not file then
    return nil
  end
  local bytes = file:read('a')
  file:close()
  return bytes
end

-- Where each snipcut block stands: the lines of the input files that give the attribute, in
-- order, since Pandoc keeps no source positions of its own.
local function findPlaces()
  local found = {}
  for _, name in ipairs(PANDOC_STATE.input_files) do
    local text = name ~= '-' and read(name)
    if text then
      local number = 0
      for line in (text .. '\n'):gmatch('([^\n]*)\n') do
        number = number + 1
        if line:find('snipcut%s*=') then
          found[#found + 1] = { file = name, line = number }
        end
      end
    end
  end
  return found
end

local function place()
  places = places or findPlaces()
  return places[blocks] or { file = PANDOC_STATE.input_files[1] or '-', line = nil }
end

-- Never called inside with_temporary_directory, which would be left behind by the exit.
local function fail(where, message)
  io.stderr:write('snipcut.lua: ', where, ': ', message, '\n')
  os.exit(1)
end

local function warn(where, message)
  io.stderr:write('snipcut.lua: ', where, ': warning: ', message, '\n')
end

-- The words of an attribute: split at white space, which quotes ('...' or "...") or a
-- backslash before it keep in a word. Answers nil and the reason for a malformed one.
local function split(value)
  local words, word, quote, escaped, any = {}, {}, nil, false, false
  for char in value:gmatch('.') do
    if escaped then
      word[#word + 1], escaped = char, false
    elseif char == '\\' and quote ~= "'" then
      escaped, any = true, true
    elseif quote then
      if char == quote then
        quote = nil
      else
        word[#word + 1] = char
      end
    elseif char == "'" or char == '"' then
      quote, any = char, true
    elseif char:match('%s') then
      if any then
        words[#words + 1], word, any = table.concat(word), {}, false
      end
    else
      word[#word + 1], any = char, true
    end
  end
  if quote then
    return nil, 'the quote ' .. quote .. ' is never closed'
  end
  if escaped then
    return nil, 'a backslash ends it'
  end
  if any then
    words[#words + 1] = table.concat(word)
  end
  if #words ~= 3 then
    return nil, 'expected snipcut="SOURCE START END", found ' .. #words .. ' words'
  end
  return words
end

-- Runs snipcut in `dir` with `input` on its standard input; answers its status and what it
-- said on standard error.
local function run(dir, args, input)
  local script = 'cd "$1" && shift && exec "$@" 2>&1'
  local argv = { '-c', script, 'sh', dir, settings.program }
  for _, arg in ipairs(args) do
    argv[#argv + 1] = arg
  end
  local ok, result = pcall(pandoc.pipe, 'sh', argv, input or '')
  if ok then
    return 0, result
  end
  if type(result) == 'table' or type(result) == 'userdata' then
    return result.error_code or 1, result.output or ''
  end
  return 1, tostring(result)
end

-- The source from its line `first` (counting from 1) to its end.
local function from(source, first)
  local at = 1
  for _ = 2, first do
    at = source:find('\n', at, true)
    if not at then
      return ''
    end
    at = at + 1
  end
  return source:sub(at)
end

-- Where each excerpt starts in the source and how many lines it has, found by snipcut itself
-- on what follows each excerpt, so that its rules for marker lines are the only ones. `skipped`
-- is the first excerpt's count, and `total` the lines of all of them.
local function excerpts(dir, bytes, start, stop, skipped, total)
  local function count(word, first)
    local status = run(dir, { '-start=' .. word, '-end=' .. stop, '-file=/dev/stdin' },
      from(bytes, first))
    return status == 0 and tonumber(read(pandoc.path.join({ dir, 'code.lineno' })) or '') or nil
  end
  local found, used, first = {}, 0, skipped + 1
  while used < total do
    local inside = count(stop, first + 1)
    if not inside then
      found[#found + 1] = { first = first, length = total - used, open = true }
      break
    end
    found[#found + 1] = { first = first, length = inside + 2 }
    used = used + inside + 2
    if used >= total then
      break
    end
    first = first + inside + 2 + (count(start, first + inside + 2) or 0)
  end
  return found
end

local function dedent(lines)
  local common = nil
  for _, line in ipairs(lines) do
    if line:find('[^ \t]') then
      local lead = line:match('^[ \t]*')
      if not common then
        common = lead
      end
      while lead:sub(1, #common) ~= common do
        common = common:sub(1, -2)
      end
    end
  end
  if not common or common == '' then
    return lines
  end
  local out = {}
  for i, line in ipairs(lines) do
    out[i] = line:sub(1, #common) == common and line:sub(#common + 1) or line:gsub('^[ \t]*', '')
  end
  return out
end

local function where(block, at)
  local name = (at.file or '-') .. (at.line and (':' .. at.line) or '')
  if block.identifier ~= '' then
    name = name .. ' (#' .. block.identifier .. ')'
  end
  return name
end

local function cut(block)
  local value = block.attributes.snipcut
  if value == nil then
    return nil
  end
  blocks = blocks + 1
  local at = place()
  local here = where(block, at)
  local words, malformed = split(value)
  if not words then
    fail(here, 'snipcut="' .. value .. '": ' .. malformed)
  end
  local source, start, stop = words[1], words[2], words[3]
  if source == '' then
    fail(here, 'snipcut="' .. value .. '": the source is empty')
  end
  local base = (at.file and at.file ~= '-') and pandoc.path.directory(at.file) or '.'
  local path = source
  if not pandoc.path.is_absolute(source) then
    path = pandoc.path.normalize(pandoc.path.join({ pandoc.system.get_working_directory(), base,
      source }))
  end
  local strict = flag(block.attributes.strict, settings.strict)
  local cutDedent = flag(block.attributes.dedent, settings.dedent)
  local numbers = flag(block.attributes.numbers, settings.numbers)

  local parts, failure = pandoc.system.with_temporary_directory('snipcut', function(dir)
    local status, said = run(dir, { '-start=' .. start, '-end=' .. stop, '-file=' .. path })
    if status ~= 0 then
      -- snipcut's own message, without its time stamp
      local message = said:gsub('^%d+/%d+/%d+ %d+:%d+:%d+ ', ''):gsub('\n$', '')
      if message:find('^open ') and base ~= '.' then
        message = message .. ' (' .. source .. ' is relative to ' .. base .. ')'
      end
      return nil, message
    end
    local text = read(pandoc.path.join({ dir, 'code.snippet' })) or ''
    if text == '' then
      return nil, 'no excerpt between "// ' .. start .. '" and "// ' .. stop .. '" in ' .. path
    end
    local lines = {}
    for line in text:gmatch('([^\n]*)\n') do
      lines[#lines + 1] = line
    end
    local skipped = tonumber(read(pandoc.path.join({ dir, 'code.lineno' })) or '') or 0
    local found = excerpts(dir, read(path) or '', start, stop, skipped, #lines)
    local result, offset = {}, 0
    for _, excerpt in ipairs(found) do
      local own = { table.unpack(lines, offset + 1, offset + excerpt.length) }
      offset = offset + excerpt.length
      result[#result + 1] = { first = excerpt.first, open = excerpt.open,
        lines = cutDedent and dedent(own) or own }
    end
    return result
  end)
  if not parts then
    fail(here, failure)
  end

  local last = parts[#parts]
  if last.open then
    local message = 'no end marker "// ' .. stop .. '" follows the excerpt of ' .. source ..
      ' that starts at its line ' .. last.first .. ': the block runs to the end of the file'
    if strict then
      fail(here, message)
    end
    warn(here, message)
  end

  local result, texts = {}, {}
  for i, part in ipairs(parts) do
    local attributes = {}
    for key, item in pairs(block.attributes) do
      if key ~= 'snipcut' and key ~= 'dedent' and key ~= 'strict' and key ~= 'numbers' then
        attributes[key] = item
      end
    end
    local classes = pandoc.List(block.classes)
    if numbers then
      if i > 1 or not attributes.startFrom then
        attributes.startFrom = tostring(part.first)
      end
      if not classes:includes('numberLines') then
        classes:insert('numberLines')
      end
    end
    local text = table.concat(part.lines, '\n')
    texts[#texts + 1] = text
    result[#result + 1] = pandoc.CodeBlock(text,
      pandoc.Attr(i == 1 and block.identifier or '', classes, attributes))
  end
  -- A block filled by hand or by an earlier tool is fine while it holds the excerpt.
  if block.text ~= '' and block.text:gsub('\n$', '') ~= table.concat(texts, '\n') then
    warn(here, 'the text written in the block is replaced by the excerpt of ' .. source)
  end
  return result
end

local function configure(meta)
  if meta['snipcut-program'] then
    settings.program = pandoc.utils.stringify(meta['snipcut-program'])
  end
  settings.dedent = flag(meta['snipcut-dedent'], settings.dedent)
  settings.strict = flag(meta['snipcut-strict'], settings.strict)
  settings.numbers = flag(meta['snipcut-numbers'], settings.numbers)
end

return { { Meta = configure }, { CodeBlock = cut } }
