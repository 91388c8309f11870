-- Package PKG_ERRO: the wording users see for a database error.

-- Known failures (duplicate key, missing reference, required column, lost connection, ...) get a
-- Portuguese sentence; any other text is returned without its technical prefixes and detail lines.
CREATE FUNCTION pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  m      text := coalesce(p_mensagem, '');
  campo  text;
  linha  text;
BEGIN
  IF m ~* '(could not connect|connection refused|server closed the connection|no connection to the server|connection to server .* failed|terminating connection|connection not open|ORA-03113|ORA-03114|ORA-12541|ORA-12170)' THEN
    RETURN 'Não foi possível comunicar com o servidor de banco de dados. Verifique a conexão de rede e tente novamente.';
  END IF;
  IF m ~* '(duplicate key value violates unique constraint|ORA-00001)' THEN
    RETURN 'Registro duplicado: já existe um registro com as mesmas informações.';
  END IF;
  IF m ~* '(is still referenced from table|update or delete on table .* violates foreign key constraint|ORA-02292)' THEN
    RETURN 'O registro não pode ser excluído ou alterado porque existem outros registros vinculados a ele.';
  END IF;
  IF m ~* '(violates foreign key constraint|ORA-02291)' THEN
    RETURN 'O registro faz referência a um cadastro que não existe.';
  END IF;
  campo := substring(m FROM 'null value in column "([^"]+)"');
  IF campo IS NOT NULL THEN
    RETURN 'O campo ' || upper(campo) || ' é de preenchimento obrigatório.';
  END IF;
  IF m ~* '(violates not-null constraint|ORA-01400)' THEN
    RETURN 'Existe um campo obrigatório sem preenchimento.';
  END IF;
  IF m ~* 'violates check constraint' THEN
    RETURN 'Valor não permitido para um dos campos do registro.';
  END IF;
  IF m ~* '(value too long for type|ORA-12899)' THEN
    RETURN 'O valor informado excede o tamanho permitido para o campo.';
  END IF;
  IF m ~* '(numeric field overflow|out of range for type|ORA-01438)' THEN
    RETURN 'O valor numérico informado está fora do limite permitido.';
  END IF;
  IF m ~* '(invalid input syntax|invalid input value|date/time field value out of range|ORA-01722|ORA-01858|ORA-01861)' THEN
    RETURN 'O valor informado está em um formato inválido.';
  END IF;
  IF m ~* '(division by zero|ORA-01476)' THEN
    RETURN 'Ocorreu uma divisão por zero.';
  END IF;
  IF m ~* '(deadlock detected|could not obtain lock|lock timeout|ORA-00060|ORA-00054)' THEN
    RETURN 'O registro está em uso por outro usuário. Tente novamente em instantes.';
  END IF;
  IF m ~* '(permission denied|insufficient privilege|ORA-01031)' THEN
    RETURN 'Usuário sem permissão para executar esta operação.';
  END IF;
  IF m ~* 'canceling statement due to statement timeout' THEN
    RETURN 'A operação excedeu o tempo limite e foi cancelada.';
  END IF;

  FOR linha IN SELECT regexp_split_to_table(m, E'\r?\n') LOOP
    linha := btrim(linha);
    CONTINUE WHEN linha = ''
               OR linha ~* '^(DETAIL|DETALHE|HINT|DICA|CONTEXT|CONTEXTO|QUERY|STATEMENT|LINE [0-9]+|LINHA [0-9]+|WHERE|PL/pgSQL function)\M'
               OR linha ~ '^\^';
    linha := regexp_replace(linha,
               '^((ERROR|ERRO|FATAL|PANIC|WARNING|ORA-[0-9]{5}|SQLSTATE\[?[0-9A-Z]{5}\]?)\s*:\s*)+', '', 'i');
    RETURN btrim(linha);
  END LOOP;
  RETURN btrim(m);
END
$$;
