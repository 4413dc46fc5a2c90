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
-- Attributes beside snipcut: dedent (remove the indentation the excerpt's lines share, tabs
-- expanded to tabsize columns, 8 unless given), markers="false" (leave out the // ... lines),
-- strict (an excerpt without its end marker is an error, not a warning), numbers="false".
-- Metadata sets the defaults: snipcut-dedent, snipcut-tabsize, snipcut-markers,
-- snipcut-strict, snipcut-numbers.
--
-- snipcut-excerpts cuts each block's excerpts in one run, started directly, without a shell.
-- The program is the one that the person running pandoc chose, never the document's: the
-- environment variable SNIPCUT_EXCERPTS, a path relative to the working directory, or
-- snipcut-excerpts on PATH.

local settings = { dedent = false, tabsize = '8', markers = true, strict = false, numbers = true }
local program = os.getenv('SNIPCUT_EXCERPTS') or ''
if program == '' then
  program = 'snipcut-excerpts'
elseif program:find('/') and not pandoc.path.is_absolute(program) then
  program = pandoc.path.normalize(pandoc.path.join({ pandoc.system.get_working_directory(),
    program }))
end

local blocks = 0     -- snipcut blocks met so far
local places = nil   -- FILE and LINE of each snipcut block, in document order
local failed = false -- a block failed: pandoc fails once every block was tried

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

-- Where each snipcut block stands, from Pandoc's own readers: each input file read alone
-- tells which blocks are its own, and CommonMark's source positions give their lines.
local function findPlaces()
  local found = {}
  local function snipcutBlocks(doc, each)
    doc:walk({ CodeBlock = function(block)
      if block.attributes.snipcut then
        each(block)
      end
    end })
  end
  for _, name in ipairs(PANDOC_STATE.input_files) do
    local text = name ~= '-' and read(name)
    if text then
      local ok, doc = pcall(pandoc.read, text, 'markdown')
      local lines = {}
      local positioned, sourced = pcall(pandoc.read, text, 'commonmark_x+sourcepos')
      if positioned then
        snipcutBlocks(sourced, function(block)
          lines[#lines + 1] = tonumber((block.attributes['data-pos'] or ''):match('^(%d+):'))
        end)
      end
      local own = {}
      if ok then
        snipcutBlocks(doc, function() own[#own + 1] = { file = name } end)
      end
      for i, place in ipairs(own) do
        -- Lines only where both readers see the same blocks.
        place.line = #lines == #own and lines[i] or nil
        found[#found + 1] = place
      end
    end
  end
  return found
end

local function place()
  places = places or findPlaces()
  local input = PANDOC_STATE.input_files
  return places[blocks] or { file = #input == 1 and input[1] or '-', line = nil }
end

local function fail(where, message)
  io.stderr:write('snipcut.lua: ', where, ': ', message, '\n')
  failed = true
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

-- Runs the program with `args`; answers its index and text, or nil and what went wrong.
local function excerpts(args)
  local ok, result = pcall(pandoc.pipe, program, args, '')
  local output = ok and result or (type(result) ~= 'string' and result.output) or ''
  local index, text = output:match('^(snipcut%-excerpts 1\n.-end\n)(.*)$')
  if not index then
    if ok or output ~= '' then
      return nil, program .. ' gave no index: ' .. output:gsub('\n$', '')
    end
    local code = type(result) ~= 'string' and result.error_code
    return nil, program .. (code and (' failed with status ' .. tostring(code)) or
      (' could not run: ' .. tostring(result)))
  end
  local error = index:match('\nerror ([^\n]*)\n')
  if error then
    return nil, error
  end
  local found = {}
  for line, first, last, closed in index:gmatch('\nexcerpt (%d+) (%d+) (%d+) ([01])') do
    found[#found + 1] = { line = tonumber(line), first = tonumber(first),
      last = tonumber(last), closed = closed == '1' }
  end
  local lines = {}
  for line in text:gmatch('([^\n]*)\n') do
    lines[#lines + 1] = line
  end
  for _, excerpt in ipairs(found) do
    excerpt.text = table.concat({ table.unpack(lines, excerpt.first, excerpt.last) }, '\n')
  end
  return found
end

local function where(block, at)
  local name = (at.file or '-') .. (at.line and (':' .. at.line) or '')
  if block.identifier ~= '' then
    name = name .. ' (#' .. block.identifier .. ')'
  end
  return name
end

local own = { snipcut = true, dedent = true, tabsize = true, markers = true, strict = true,
  numbers = true }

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
    return fail(here, 'snipcut="' .. value .. '": ' .. malformed)
  end
  local source, start, stop = words[1], words[2], words[3]
  if source == '' then
    return fail(here, 'snipcut="' .. value .. '": the source is empty')
  end
  local base = (at.file and at.file ~= '-') and pandoc.path.directory(at.file) or '.'
  local path = source
  if not pandoc.path.is_absolute(source) then
    path = pandoc.path.normalize(pandoc.path.join({ pandoc.system.get_working_directory(), base,
      source }))
  end
  local strict = flag(block.attributes.strict, settings.strict)
  local numbers = flag(block.attributes.numbers, settings.numbers)
  local args = { '--with-text' }
  if flag(block.attributes.dedent, settings.dedent) then
    args[#args + 1] = '--dedent'
    args[#args + 1] = '--tab-size=' .. (block.attributes.tabsize or settings.tabsize)
  end
  if not flag(block.attributes.markers, settings.markers) then
    args[#args + 1] = '--no-markers'
  end
  for _, word in ipairs({ '--', path, start, stop }) do
    args[#args + 1] = word
  end

  local parts, failure = excerpts(args)
  if not parts then
    if failure:find('^open ') and base ~= '.' then
      failure = failure .. ' (' .. source .. ' is relative to ' .. base .. ')'
    end
    return fail(here, failure)
  end
  if #parts == 0 then
    return fail(here, 'no excerpt between "// ' .. start .. '" and "// ' .. stop .. '" in ' .. path)
  end
  local last = parts[#parts]
  if not last.closed then
    local message = 'no end marker "// ' .. stop .. '" follows the excerpt of ' .. source ..
      ' that starts at its line ' .. last.line .. ': the block runs to the end of the file'
    if strict then
      return fail(here, message)
    end
    warn(here, message)
  end

  local result, texts = {}, {}
  for i, part in ipairs(parts) do
    local attributes = {}
    for key, item in pairs(block.attributes) do
      if not own[key] then
        attributes[key] = item
      end
    end
    local classes = pandoc.List(block.classes)
    if numbers then
      if i > 1 or not attributes.startFrom then
        attributes.startFrom = tostring(part.line)
      end
      if not classes:includes('numberLines') then
        classes:insert('numberLines')
      end
    end
    texts[#texts + 1] = part.text
    result[#result + 1] = pandoc.CodeBlock(part.text,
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
    warn(PANDOC_STATE.input_files[1] or '-', 'snipcut-program in the metadata is ignored: '
      .. 'a document does not choose what runs; set SNIPCUT_EXCERPTS')
  end
  settings.dedent = flag(meta['snipcut-dedent'], settings.dedent)
  if meta['snipcut-tabsize'] then
    settings.tabsize = pandoc.utils.stringify(meta['snipcut-tabsize'])
  end
  settings.markers = flag(meta['snipcut-markers'], settings.markers)
  settings.strict = flag(meta['snipcut-strict'], settings.strict)
  settings.numbers = flag(meta['snipcut-numbers'], settings.numbers)
end

-- Every block is tried, and every failure told, before pandoc stops.
local function finish()
  if failed then
    os.exit(1)
  end
end

return { { Meta = configure }, { CodeBlock = cut }, { Pandoc = finish } }
