-- snipcut.lua: a Pandoc filter that fills code blocks with excerpts cut by snipcut.
--
--   ```{.c snipcut="SOURCE START END"}
--   ```
--
-- A word that holds white space is quoted ('my dir/a.c') or escaped (my\\ dir/a.c).
-- The block gets the excerpt as its text, the class numberLines and startFrom set to the
-- source's line number of its first line; its other classes and attributes stay. SOURCE is
-- relative to the directory pandoc runs in. Each block runs snipcut in a temporary directory
-- of its own; sh only starts it, with the words as its own arguments, so they reach it as
-- they are and nothing in them is read as shell syntax.

local blocks = 0

local function fail(message)
  io.stderr:write('snipcut.lua: ', message, '\n')
  os.exit(1)
end

local function describe(block)
  local name = 'code block ' .. blocks
  if block.identifier ~= '' then
    name = name .. ' (#' .. block.identifier .. ')'
  end
  return name .. ' with snipcut="' .. block.attributes.snipcut .. '"'
end

local function slurp(path)
  local file = io.open(path, 'rb')
  if not file then
    return nil
  end
  local bytes = file:read('a')
  file:close()
  return bytes
end

-- The words of an attribute: split at white space, which quotes ('...' or "...") or a
-- backslash before it keep in a word. Answers nil for an unclosed quote.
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
  if quote or escaped then
    return nil
  end
  if any then
    words[#words + 1] = table.concat(word)
  end
  return words
end

-- Runs snipcut in `dir`; answers its status and what it said on standard error.
local function run(dir, source, start, stop)
  -- sh runs the tool alone, with the words as its own arguments and its messages joined to
  -- the output that pandoc.pipe returns: nothing in them is read as shell syntax.
  local script = 'cd "$1" && shift && exec "$@" 2>&1'
  local ok, result = pcall(pandoc.pipe, 'sh',
    { '-c', script, 'sh', dir, 'snipcut', '-start', start, '-end', stop, '-file', source }, '')
  if ok then
    return 0, result
  end
  if type(result) == 'table' or type(result) == 'userdata' then
    return result.error_code or 1, result.output or ''
  end
  return 1, tostring(result)
end

function CodeBlock(block)
  local value = block.attributes.snipcut
  if value == nil then
    return nil
  end
  blocks = blocks + 1
  local words = split(value)
  if words == nil or #words ~= 3 then
    fail(describe(block) .. ': expected snipcut="SOURCE START END"')
  end
  local source, start, stop = words[1], words[2], words[3]
  if not pandoc.path.is_absolute(source) then
    source = pandoc.path.join({ pandoc.system.get_working_directory(), source })
  end
  return pandoc.system.with_temporary_directory('snipcut', function(dir)
    local status, said = run(dir, source, start, stop)
    if status ~= 0 then
      -- snipcut's own message, without its time stamp, naming the source as the block does
      local message = said:gsub('^%d+/%d+/%d+ %d+:%d+:%d+ ', ''):gsub('\n$', '')
      message = message:gsub(source:gsub('%p', '%%%0'), (words[1]:gsub('%%', '%%%%')))
      fail(describe(block) .. ': ' .. message)
    end
    local count = slurp(pandoc.path.join({ dir, 'code.lineno' })) or ''
    local text = slurp(pandoc.path.join({ dir, 'code.snippet' })) or ''
    if not count:match('^%d+$') then
      fail(describe(block) .. ': no excerpt found in ' .. words[1])
    end
    block.text = text:gsub('\n$', '')
    block.attributes.snipcut = nil
    block.attributes.startFrom = tostring(tonumber(count) + 1)
    if not block.classes:includes('numberLines') then
      block.classes:insert('numberLines')
    end
    return block
  end)
end
