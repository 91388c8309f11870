-- Schema NORVA_VEN: sales orders and their items, products, company sales parameters, load manifests,
-- the integration registers of the route planners and the register of imported route returns.

-- Legal or natural persons shared by customers, suppliers, carriers and employees.
CREATE TABLE norva_ven.entidade (
    id_entidade  bigint       NOT NULL PRIMARY KEY,
    nome         varchar(100) NOT NULL,
    tipo_pessoa  varchar(1)   NOT NULL DEFAULT 'J',
    cpf_cnpj     varchar(18)
);
CREATE INDEX entidade_cpf_cnpj_ix ON norva_ven.entidade (cpf_cnpj);

-- Telephones of an entity; tipo 'C' business, 'R' home, 'M' mobile, 'F' fax.
CREATE TABLE norva_ven.entidade_telefone (
    id_entidade_telefone  bigint      NOT NULL PRIMARY KEY,
    id_entidade           bigint      NOT NULL REFERENCES norva_ven.entidade,
    tipo                  varchar(1)  NOT NULL DEFAULT 'C',
    ddd                   varchar(3),
    numero                varchar(20) NOT NULL,
    principal             integer     NOT NULL DEFAULT 0
);
-- In the order pkg_entidade.telefone_entidade picks the telephone, so its first entry is read from the index.
CREATE INDEX entidade_telefone_ix ON norva_ven.entidade_telefone (id_entidade, (tipo = 'F'), principal DESC, id_entidade_telefone);

CREATE TABLE norva_ven.transportadora (
    sequencial_transportadora  bigint       NOT NULL PRIMARY KEY,
    id_entidade                bigint       NOT NULL REFERENCES norva_ven.entidade,
    razao_social               varchar(100) NOT NULL,
    ativo                      integer      NOT NULL DEFAULT 1
);
CREATE INDEX transportadora_entidade_ix ON norva_ven.transportadora (id_entidade);

-- Sales parameters of a company; the routing columns decide which route planner the company uses.
CREATE TABLE norva_ven.parametros (
    codigo_empresa                 bigint        NOT NULL PRIMARY KEY,
    layout_exportacao_dados        integer,
    caminho_gravacao_arquivo_exp   varchar(255),
    roteirizar_pedidos             varchar(1),
    roteirizar_pedidos_filtro      varchar(1),
    id_tipo_despesa_pedagio        bigint,
    id_categoria_viagem            bigint,
    utiliza_monitoramento_viagem   integer       NOT NULL DEFAULT 0,
    layout_integracao              varchar(1),
    usuario_ws_visilog             varchar(60),
    senha_ws_visilog               varchar(60),
    frete_padrao                   varchar(2)
);

CREATE TABLE norva_ven.categoria_pedido (
    sequencial_categoria_pedido  bigint      NOT NULL PRIMARY KEY,
    descricao                    varchar(60) NOT NULL,
    consulta_sit_cliente_sefaz   integer
);

-- Products. SITUACAO 0 is active; the weight unit is CODIGO_UNIDADE_PESO, else the unit of measure.
CREATE TABLE norva_ven.produto (
    sequencial_produto      bigint        NOT NULL PRIMARY KEY,
    codigo_produto          varchar(20)   NOT NULL UNIQUE,
    descricao               varchar(120)  NOT NULL,
    sequencial_linha        bigint,
    codigo_material         bigint,
    codigo_unidade_medida   varchar(3),
    codigo_unidade_peso     varchar(3),
    unidade_medida_indea    varchar(6),
    quantidade_caixa        numeric(15,4),
    peso_bruto              numeric(15,4),
    peso_liquido            numeric(15,4),
    preco_venda             numeric(15,4),
    situacao                integer       NOT NULL DEFAULT 0,
    id_integracao_ravex     varchar(50)
);
CREATE INDEX produto_material_ix ON norva_ven.produto (codigo_material);

-- Sales orders. FECHADO 1 marks a closed order; SITUACAO_SINTEGRA holds the registration check
-- ('H' enabled, 'B' blocked, 'N' not consulted). SEQUENCIAL_ROMANEIO may name a manifest that no
-- longer exists, so it carries no foreign key.
CREATE TABLE norva_ven.pedido (
    sequencial_pedido             bigint        NOT NULL PRIMARY KEY,
    codigo_empresa                bigint        NOT NULL,
    numero_pedido                 bigint        NOT NULL,
    codigo_cliente                bigint        NOT NULL,
    codigo_cliente_remessa        bigint,
    sequencial_local_entrega      bigint,
    codigo_representante          bigint,
    sequencial_categoria_pedido   bigint        REFERENCES norva_ven.categoria_pedido,
    fechado                       integer       NOT NULL DEFAULT 0,
    situacao                      varchar(1)    NOT NULL,
    situacao_sintegra             varchar(1),
    data_emissao                  timestamp(0) without time zone NOT NULL,
    data_faturamento              timestamp(0) without time zone,
    data_entrega                  timestamp(0) without time zone,
    hora_inicial                  numeric(6,2),
    hora_final                    numeric(6,2),
    valor                         numeric(15,2),
    observacao                    varchar(2000),
    sequencial_romaneio           bigint,
    usuario_inclusao_romaneio     varchar(63),
    data_inclusao_romaneio        timestamp(0) without time zone,
    ordem_carregamento            integer,
    rota_monitoramento_id         varchar(40),
    rota_monitoramento_codigo     varchar(20),
    rota_monitoramento_poi        varchar(40),
    id_integracao_ravex           varchar(50)
);
CREATE INDEX pedido_empresa_emissao_ix ON norva_ven.pedido (codigo_empresa, data_emissao);
CREATE INDEX pedido_empresa_faturamento_ix ON norva_ven.pedido (codigo_empresa, data_faturamento);
CREATE INDEX pedido_empresa_entrega_ix ON norva_ven.pedido (codigo_empresa, data_entrega);
CREATE INDEX pedido_romaneio_ix ON norva_ven.pedido (sequencial_romaneio);
CREATE INDEX pedido_cliente_ix ON norva_ven.pedido (codigo_cliente);
CREATE INDEX pedido_cliente_remessa_ix ON norva_ven.pedido (codigo_cliente_remessa);

-- Order items. A labelled item (ROTULO) has already been packed and is not routed again.
CREATE TABLE norva_ven.item_pedido (
    sequencial_item_pedido  bigint        NOT NULL PRIMARY KEY,
    sequencial_pedido       bigint        NOT NULL REFERENCES norva_ven.pedido,
    sequencial_produto      bigint        REFERENCES norva_ven.produto,
    quantidade              numeric(15,4),
    quantidade_expedido     numeric(15,4),
    quantidade_peso         numeric(15,4),
    tipo_unidade_medida     varchar(1),
    peso_medio_estoque      numeric(15,4),
    expedido                integer       NOT NULL DEFAULT 0,
    modo_embarque           varchar(1),
    valor_unitario          numeric(15,4),
    rotulo                  varchar(30),
    id_integracao_ravex     varchar(50)
);
CREATE INDEX item_pedido_pedido_ix ON norva_ven.item_pedido (sequencial_pedido);
CREATE INDEX item_pedido_produto_ix ON norva_ven.item_pedido (sequencial_produto);

-- Orders dispatched to a route planner: one row per order.
CREATE TABLE norva_ven.pedido_integracao (
    id_pedido_integracao  bigint        NOT NULL PRIMARY KEY,
    sequencial_pedido     bigint        NOT NULL REFERENCES norva_ven.pedido,
    situacao_pedido       varchar(1),
    situacao_integracao   varchar(1)    NOT NULL,
    nome_arquivo          varchar(500),
    CONSTRAINT pedido_integracao_pedido_uk UNIQUE (sequencial_pedido)
);

-- Customers sent to the Visilog planner: one row per customer.
CREATE TABLE norva_ven.cliente_integracao (
    id_cliente_integracao  bigint        NOT NULL PRIMARY KEY,
    codigo_cliente         bigint        NOT NULL,
    situacao_integracao    varchar(1)    NOT NULL,
    nome_arquivo           varchar(500),
    CONSTRAINT cliente_integracao_cliente_uk UNIQUE (codigo_cliente)
);

-- Load manifests. CODIGO_VEICULO may hold 0 for a plate that was not found, so it has no foreign key.
CREATE TABLE norva_ven.romaneio (
    sequencial_romaneio          bigint        NOT NULL PRIMARY KEY,
    codigo_empresa               bigint        NOT NULL,
    data                         timestamp(0) without time zone,
    data_saida                   timestamp(0) without time zone,
    hora_saida                   varchar(5),
    codigo_veiculo               bigint,
    placa_veiculo                varchar(10),
    sequencial_transportadora    bigint        REFERENCES norva_ven.transportadora,
    tipo_transporte              varchar(2),
    frete                        varchar(1),
    codigo_modalidade_frete      varchar(2),
    km_inicial                   numeric(12,2),
    km_final                     numeric(12,2),
    valor_pedagio                numeric(15,2),
    valor_frete                  numeric(15,2),
    vale                         numeric(15,2),
    sobra                        numeric(15,2),
    despesa_adicional_frete      numeric(15,2),
    exportacao                   integer,
    expedido                     integer       NOT NULL DEFAULT 0,
    em_expedicao                 integer       NOT NULL DEFAULT 0,
    possui_romaneio_transbordo   integer,
    impresso_faturamento         integer,
    impresso_estoque             integer,
    nao_possui_bo                integer,
    nao_possui_cheque            integer,
    pagar_descarga               integer,
    pagar_entrega                integer,
    expedicao_palm               integer,
    liberado                     integer,
    local_expedicao              varchar(1),
    usuario_visto                varchar(63),
    polyline_roteirizador        text,
    id_integracao_ravex          varchar(50)
);
CREATE INDEX romaneio_empresa_data_ix ON norva_ven.romaneio (codigo_empresa, data);

-- One row per import run of a route return (per route for the Ravex return).
CREATE TABLE norva_ven.retorno_roteirizador (
    id_retorno_roteirizador  bigint        NOT NULL PRIMARY KEY,
    codigo_empresa           bigint        NOT NULL,
    data_importacao          timestamp(0) without time zone NOT NULL,
    nome_arquivo             varchar(255),
    situacao                 varchar(1)    NOT NULL DEFAULT 'F',
    arquivo                  bytea,
    inconsistencias          text
);
CREATE INDEX retorno_roteirizador_empresa_ix ON norva_ven.retorno_roteirizador (codigo_empresa, data_importacao);

-- Orders attached by an import run, with the position and plate the planner gave them.
CREATE TABLE norva_ven.retorno_roteirizador_pedido (
    id_retorno_roteirizador_pedido  bigint       NOT NULL PRIMARY KEY,
    id_retorno_roteirizador         bigint       NOT NULL REFERENCES norva_ven.retorno_roteirizador,
    codigo_empresa                  bigint       NOT NULL,
    placa                           varchar(10),
    ordem_carregamento              integer,
    sequencial_pedido               bigint       NOT NULL REFERENCES norva_ven.pedido,
    codigo_rota_visilog             bigint
);
CREATE INDEX retorno_roteirizador_pedido_ret_ix ON norva_ven.retorno_roteirizador_pedido (id_retorno_roteirizador);
CREATE INDEX retorno_roteirizador_pedido_ped_ix ON norva_ven.retorno_roteirizador_pedido (sequencial_pedido);

-- Problems found while importing a return; order 0 marks a problem of the whole route.
CREATE TABLE norva_ven.retorno_roteirizador_inconsis (
    id_inconsistencia         bigint         NOT NULL PRIMARY KEY,
    sequencial_romaneio       bigint,
    sequencial_pedido         bigint,
    descricao_inconsistencia  varchar(4000),
    codigo_empresa            bigint,
    data_importacao           timestamp(0) without time zone,
    placa                     varchar(10)
);
CREATE INDEX retorno_roteirizador_inconsis_ped_ix ON norva_ven.retorno_roteirizador_inconsis (sequencial_pedido);
CREATE INDEX retorno_roteirizador_inconsis_rom_ix ON norva_ven.retorno_roteirizador_inconsis (sequencial_romaneio);

-- Sequences start far above the demo keys so that they never meet.
CREATE SEQUENCE norva_ven.sq_romaneio START WITH 500000;
CREATE SEQUENCE norva_ven.sq_retorno_roteirizador START WITH 600000;
CREATE SEQUENCE norva_ven.sq_retorno_roteirizador_pedido START WITH 700000;
CREATE SEQUENCE norva_ven.sq_retorno_roteirizador_incon START WITH 800000;
CREATE SEQUENCE norva_ven.sq_pedido_integracao START WITH 900000;
CREATE SEQUENCE norva_ven.sq_cliente_integracao START WITH 1000000;
